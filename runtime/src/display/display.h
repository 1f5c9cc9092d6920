#pragma once

// What the windowing system under the toolkit adds to a window: the picture boxes that the server
// moves, the pointer's device pixel, the cursor, coming forward, an own title bar. One display is
// chosen when the toolkit is up (display/choose.cpp, among those of display/choose.h): one for
// each windowing system (display/x11.cpp, display/wayland.cpp) and a plain one for the toolkit
// alone (display/plain.cpp: the tests' offscreen platform, and any other). Portable code asks the
// display, never the platform's name; a behaviour of one windowing system goes in its display.
// Each hook's default, the toolkit alone, is in display/display.cpp.

#include <QCursor>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <Qt>
#include <optional>

#include "runtime/src/scaled.h"

class QWidget;

namespace forms {
class Control;
}

namespace forms::detail {

struct Window;

// What a display keeps for one window, held by the window (Window::displayData).
struct WindowData {
    virtual ~WindowData() = default;
};

class Display {
public:
    Display() = default;
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
    virtual ~Display() = default;

    // The window's life.
    // Built with its surface, before its controls.
    virtual void windowLoaded(Window&) { }
    // Gives the window its frame: the flags are the toolkit's decoration that the layout asks for.
    virtual void frameWindow(Window& window, Qt::WindowFlags flags);
    // Shown for the first time.
    virtual void windowShown(Window&) { }
    // The toolkit has just put some part of the window on the screen.
    virtual void windowFlushed(Window&) { }
    // Show, on a window shown already: it comes forward, and back if it was minimised.
    virtual void bringForward(Window& window);
    // A window just shown goes above the others, with the focus.
    virtual void raise(Window& window);
    // Whether the window manager would maximise the window if asked.
    virtual bool maximisable(const Window&) const { return true; }

    // The picture boxes.
    // Whether the display draws the window's picture boxes, rather than its surface.
    virtual bool drawsBoxes(const Window&) const { return false; }
    // A box that the display draws, drawn at `before`, is now at `now` (logical rectangles on the
    // surface, empty where hidden).
    virtual void boxMoved(Window&, Control&, const QRect& /*before*/, const QRect& /*now*/) { }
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

// What a display tells the runtime (runtime/src/app.cpp).
// A window of ours was destroyed from outside (by `xdotool windowclose`, a window manager's
// "destroy", and the like), once the event loop is free again: it is treated as closed. A message
// box counts as answered; a form's window is unloaded as if closed, its Unload handler told (it
// cannot keep a window that is gone), so that it opens again when asked.
void windowGone(QWidget* window);

} // namespace forms::detail
