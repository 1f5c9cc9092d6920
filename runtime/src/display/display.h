#pragma once

// What the windowing system under the toolkit adds to a window: the picture boxes that the server
// moves, the pointer's device pixel, the cursor, coming forward, an own title bar. One display is
// chosen when the toolkit is up (choose.cpp): one for each windowing system (x11.cpp, wayland.cpp)
// and a plain one for the toolkit alone (plain.cpp: the tests' offscreen platform, and any other).
// Portable code asks the display, never the platform's name.
//
// The seam carries data: a display sees a window as a DisplayWindow (its widgets and its traits)
// and what lies on its surface as a Scene, both made by the runtime, and every call a display
// makes back into the runtime is declared at the end of this file. The files of display/ build
// apart from the runtime and include nothing of it but this folder.

#include <QColor>
#include <QCursor>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <Qt>
#include <memory>
#include <optional>
#include <vector>

class QImage;
class QWidget;

namespace forms::detail {

// What a display keeps for one window (DisplayWindow::kept).
struct WindowData {
    virtual ~WindowData() = default;
};

// What a window's layout asks of its frame.
struct WindowTraits {
    bool opensMaximised = false;
    bool minimiseButton = true;
    bool maximiseButton = true;
    bool hasBoxes = false; // picture boxes, which a display may draw
};

// A window as a display sees it: the toolkit's top-level widget and its client area (the surface,
// below the menu bar), made by the runtime as the window loads.
struct DisplayWindow {
    QWidget& widget;
    QWidget* surface = nullptr;
    WindowTraits traits;
    std::unique_ptr<WindowData> kept; // what the display keeps for it, if anything
};

// What a picture box or an image shows: its colour, its picture (the rendition for the screen's
// ratio) from its top-left corner over it, and a border of one logical pixel where it has one.
struct Look {
    QColor fill;
    QPixmap picture;
    std::optional<QColor> border;
};

// The one painter of a look, for the surface and for a display alike: an image of its device
// size at the ratio, the rendition one to one from its corner, the border around its logical size.
QImage rendered(const Look& look, QSize device, qreal ratio, QSize logical);

// A picture box or an image as it lies on the surface now.
struct Piece {
    const void* id = nullptr; // the same control from one scene to the next
    QRect device; // its device pixels in the window, empty where hidden
    QSize logical; // its size in logical pixels
    Look look;
};

// What lies on a window's surface, for a display that draws its boxes.
struct Scene {
    qreal ratio = 1; // device pixels to a logical one
    QRect surface; // the surface's device pixels in the window
    QColor colour; // the surface's colour, under its controls
    std::vector<Piece> images; // the shown images, bottom first, each its picture's rectangle
    std::vector<Piece> boxes; // every picture box, bottom first, shown or not
};

// The pointer's device position in a window (unrounded) and on the screen, where the display knows
// it better than the toolkit, which rounds it to a logical pixel on a scaled screen.
struct DevicePosition {
    QPointF device;
    QPointF global;
};

class Display {
public:
    Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    virtual ~Display() = default;

    // The window's life.
    // Built with its surface, before its controls.
    virtual void windowLoaded(DisplayWindow&) { }
    // Gives the window its frame: the flags are the toolkit's decoration that its traits ask for.
    virtual void frameWindow(DisplayWindow& window, Qt::WindowFlags flags);
    // Shown for the first time.
    virtual void windowShown(DisplayWindow&) { }
    // The toolkit has just put some part of the window on the screen.
    virtual void windowFlushed(DisplayWindow&) { }
    // Show, on a window shown already: it comes forward, and back if it was minimised.
    virtual void bringForward(DisplayWindow& window);
    // A window just shown goes above the others, with the focus.
    virtual void raise(DisplayWindow& window);
    // Whether the window manager would maximise the window if asked.
    virtual bool maximisable(const DisplayWindow&) const { return true; }

    // The picture boxes.
    // Whether the display draws the window's picture boxes, rather than its surface.
    virtual bool drawsBoxes(const DisplayWindow&) const { return false; }
    // A box that the display draws, drawn at the device rectangle `before`, is now where `box`
    // says.
    virtual void boxMoved(DisplayWindow&, const Piece& /*box*/, const QRect& /*before*/) { }
    // The changes of a batch are applied: what they asked of the display goes at once.
    virtual void changesApplied() { }

    // The pointer and the cursor.
    // The pointer's device position in the widget's window, where the toolkit rounds it away on a
    // scaled screen: that of the motion the toolkit reports at inWindow (logical pixels of the
    // widget's window) at that time, or where the pointer is now for a time of 0. Nothing where
    // the toolkit's own position is exact.
    virtual std::optional<DevicePosition> devicePointer(const QWidget&, QPointF /*inWindow*/, quint64 /*time*/)
    {
        return {};
    }
    // A cursor of a rendition drawn for the ratio, whose hotspot is at `hotspot` in the picture's
    // own pixels.
    virtual QCursor cursorFor(const QPixmap& rendition, QPoint hotspot, qreal ratio);

    // The session.
    // Whether the toolkit has a bridge to assistive technology here, which it reaches over the
    // session bus.
    virtual bool hasAccessibilityBridge() const { return false; }
};

// The display, chosen on first use, which must come after the toolkit is up.
Display& display();

// Shows a window, back from minimised if it was.
void showUnminimised(QWidget& window);

// What a display asks of the runtime.
// The window's surface as it lies now.
Scene sceneOf(const DisplayWindow& window);
// A part of the surface that a box drawn by the display has just uncovered (device pixels): if a
// control that only the toolkit draws lies there (a label, a button, or within a pixel of one),
// the toolkit is asked to repaint it, boxes after, and the answer is true; else the display draws
// it again itself, from the scene.
bool toolkitRepaints(DisplayWindow& window, const QRect& uncovered);
// A display that cannot draw the window's boxes after all leaves them to the toolkit, which
// paints them where they were last placed.
void toolkitPaintsBoxes(DisplayWindow& window);
// A window of ours was destroyed from outside (by `xdotool windowclose`, a window manager's
// "destroy", and the like), once the event loop is free again: it is treated as closed. A message
// box counts as answered; a form's window is unloaded as if closed, its Unload handler told (it
// cannot keep a window that is gone), so that it opens again when asked.
void windowGone(QWidget* window);

} // namespace forms::detail
