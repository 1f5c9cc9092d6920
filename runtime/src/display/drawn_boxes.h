#pragma once

// What the displays that draw a window's picture boxes themselves share (drawn_boxes.cpp): the
// X server's (x11_boxes.cpp) and the compositor's (wayland_boxes.cpp). The toolkit paints such a
// window without its boxes; after it has put any part of the window on the screen, the display
// puts the boxes back on top. A display that finds it cannot draw them gives them back to the
// toolkit, which paints them on the surface from then on.

#include <QObject>
#include <QSize>

#include "display.h"

class QEvent;

namespace forms::detail {

class DrawnBoxes : public WindowData, public QObject {
public:
    explicit DrawnBoxes(DisplayWindow& window)
        : window(window)
    {
    }

    // The boxes of a window that has them drawn by its display, if it does.
    template <class Boxes> static Boxes* of(const DisplayWindow& window)
    {
        return static_cast<Boxes*>(window.kept.get());
    }

    // Whether the display draws them still.
    bool drawing() const { return drawing_; }
    // The display cannot: the toolkit paints them, then.
    void giveBack();
    // From the window's first show on, its exposes are watched: an expose is answered from the
    // toolkit's backing store, which holds no box, so the toolkit's own handling runs first, then
    // the boxes go back on top (flushed()).
    void watch();
    // The toolkit has just put some part of the window on the screen.
    virtual void flushed() = 0;

    DisplayWindow& window;

protected:
    // An event of the window's, seen before the toolkit handles it.
    virtual void seen(const QEvent&) { }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool drawing_ = true;
};

// A look made for a piece at its device size and a ratio, kept until either changes.
template <class Made> struct KeptLook {
    QSize size;
    qreal ratio = 0;
    Made made{};

    bool fits(const Piece& piece, qreal r) const { return size == piece.device.size() && ratio == r; }
};

} // namespace forms::detail
