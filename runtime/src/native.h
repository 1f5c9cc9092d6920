#pragma once

// The runtime's side of the toolkit: what the public headers keep opaque.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>

#include "runtime/controls.h"
#include "runtime/form.h"
#include "runtime/types.h"

class QAction;
class QMenu;
class QPainter;
class QRegion;

namespace forms::detail {

// Twips to logical pixels, the one place where the two meet.
inline int px(float twips)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

QColor resolve(Colour code);
QFont font(const Font& font);
// Pictures are loaded once and kept for the life of the program.
const QPixmap& pixmap(Picture picture);
// The picture for a screen of that device pixel ratio: the picture itself at 1, else its
// rendition of that ratio, or the next larger one reduced smoothly, kept for each ratio.
const QPixmap& pixmap(Picture picture, qreal ratio);
// A window's icon: the icon file with every other size drawn of it.
QIcon icon(Picture picture);
// A cursor drawn at the ratio, its hotspot scaled with it.
QCursor cursor(Picture picture, qreal ratio = 1);

// Scaled screens (scaled.cpp). A logical rectangle on a widget lies on whole device pixels of
// its window: deviceRect gives them. pointerAt is the pointer of an event at pos on the widget:
// its device pixel in the window, and its place on the screen, unrounded, to tell real motion
// by; covers says whether the pixel lies on a rectangle.
struct Pointer {
    QPoint pixel;
    QPointF global;
};
// A picture drawn at a logical place fills the device rectangle of its own size with its
// rendition; logicalBounds is the logical rectangle that covers a rectangle's device pixels.
QRect deviceRect(const QWidget& widget, const QRect& logical);
// The same for a widget of that ratio lying at offset (logical pixels) in its window.
QRect deviceRect(const QRect& logical, qreal ratio, QPoint offset);
Pointer pointerAt(const QWidget& widget, QPointF pos, QPointF globalPos);
bool covers(const QWidget& widget, const QRect& logical, QPoint pixel);
void drawPicture(QPainter& painter, const QWidget& widget, QPoint at, Picture picture);
QRect logicalBounds(const QWidget& widget, const QRect& logical);
// Fills the region, and draws the parts of a picture placed at `at` on the widget that lie in the
// region (drawing.cpp).
void fillRegion(QPainter& painter, const QWidget& widget, const QRegion& region, const QColor& colour);
void drawPictureIn(QPainter& painter, const QWidget& widget, QPoint at, Picture picture, const QRegion& region);

struct Native {
    QPointer<QWidget> widget; // button
    QPointer<QAction> action; // menu entry
    QPointer<QMenu> menu; // menu entry with entries under it
    QRect painted; // where a label, an image or a picture box was last drawn on the surface
    QFont font; // a label's font, resolved once per load
};

// The picture boxes of a window drawn by the X server (sprites.cpp).
struct Sprites;
struct SpritesDeleter {
    void operator()(Sprites* sprites) const;
};

// A window's top-level widget: the menu bar, if the layout has menus, above the surface.
struct Window : QMainWindow {
    Window(FormBase& form);
    FormBase& form;
    QWidget* surface = nullptr; // the client area, below the menu bar
    bool shownOnce = false;
    // Where the picture boxes are drawn: by the surface as it paints, or on an X11 display by
    // the X server, over what the toolkit paints (sprites.cpp).
    bool boxesOnServer = false;
    std::unique_ptr<Sprites, SpritesDeleter> sprites;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The picture boxes. Picture boxes lie above every label and image, a later one above an earlier
// one. The game's timers move them at every frame, so on an X11 display the X server draws them
// from copies of their looks kept on it: a move is a copy of the box to its new place and a fill
// of the strips it uncovered, with no painting by the toolkit at all. Elsewhere the surface
// paints them with the rest.
void startBoxes(Window& window);
// A box drawn at `before` is now at `now` (logical rectangles on the surface, empty where hidden).
void boxMoved(Control& box, const QRect& before, const QRect& now);
// After the toolkit put any part of the window on the screen, which it does without the boxes.
void windowFlushed(Window& window);
// Sends what the moves of a pass asked the X server for, at once.
void sendBoxes();
void paintBox(QPainter& painter, const QWidget& surface, const PictureBox& box, const QRegion& region);

// The client area: it draws the background, the labels and the images, and sends pointer motion
// to the topmost shown label or image under the pointer.
void updateSurface(FormBase& form, const QRect& rect);
// Whether the surfaces were asked to repaint since the last call.
bool takeRepaintsAsked();
QRect surfaceRect(const Control& control);

// Builds and tears down a control's widgets as its window loads and unloads.
void realise(Control& control, Window& window);
void unrealise(Control& control);

// While a batch lives, changes to the places, sizes, visibility and texts of labels, images,
// picture boxes and buttons are noted, and applied once when the outermost batch ends: a handler,
// or a pass of the timers, moves each control at most once. applyChanges() applies what is noted
// at once, before anything that lets the toolkit paint in the middle of a batch.
struct Batch {
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};
void applyChanges();
// For a message box: applies what is noted, and lets handlers that run in the box's own loop apply
// their changes as they end, while the handler that opened the box waits.
struct Unbatched {
    Unbatched();
    ~Unbatched();
    Unbatched(const Unbatched&) = delete;
    Unbatched& operator=(const Unbatched&) = delete;
    int held;
};

// Runs a handler with the runtime's course for an error that it does not trap.
void dispatch(const std::function<void()>& handler);

// Pointer motion: true for a real movement, false for an event at the very place of the last
// one (a control moving under a resting pointer).
bool realMotion(const QPointF& globalPos);
int buttons(Qt::MouseButtons b);
int shift(Qt::KeyboardModifiers m);

// The timers' scheduler.
void schedule(Timer& timer);
void unschedule(Timer& timer);
void pauseTimers(bool paused);
// True while the ticks of timers are being served: what changes then is the program's animation.
bool servingTimers();

// Assistive technology: a window that loads is made readable by it, a control's change is told
// to it, and the drawn controls of a window that unloads are forgotten.
void makeAccessible();
void accessibleChanged(Control& control, const void* property);
void forgetAccessible(FormBase& form);

} // namespace forms::detail
