// X11. Each pointer motion's device pixel, which the toolkit rounds away on a scaled screen, is
// read from the X server's event, as is a window that another client destroys (x11_events.cpp);
// the server takes a cursor in device pixels, and draws the picture boxes (x11_boxes.cpp). The
// window manager is asked here whether it would maximise a window.

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <QWidget>

#include "choose.h"
#include "x11.h"

namespace forms::detail {

namespace x11 {

xcb_connection_t* connection = nullptr;
Atoms atoms;

void internAtoms()
{
    // All asked at once, then each answer read.
    const auto ask = [](const char* name) { return xcb_intern_atom(connection, 0, std::strlen(name), name); };
    const auto answer = [](xcb_intern_atom_cookie_t cookie) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    };
    const auto allowed = ask("_NET_WM_ALLOWED_ACTIONS"), horizontally = ask("_NET_WM_ACTION_MAXIMIZE_HORZ");
    atoms = {answer(allowed), answer(horizontally)};
}

namespace {

class X11 : public Display {
public:
    explicit X11(xcb_connection_t* c)
    {
        connection = c;
        if (connection) {
            internAtoms();
            readEvents();
        }
    }

    void windowLoaded(DisplayWindow& window) override
    {
        if (connection && window.traits.hasBoxes)
            window.kept = serverBoxes(window);
    }

    // The picture boxes, drawn by the X server.
    void windowShown(DisplayWindow& window) override { serverBoxesShown(window); }
    void windowFlushed(DisplayWindow& window) override { serverBoxesFlushed(window); }
    bool drawsBoxes(const DisplayWindow& window) const override { return serverDrawsBoxes(window); }
    void boxMoved(DisplayWindow& window, const Piece& box, const QRect& before) override
    {
        serverBoxMoved(window, box, before);
    }

    void changesApplied() override { send(); }

    std::optional<DevicePosition> devicePointer(const QWidget& widget, QPointF inWindow, quint64 time) override
    {
        return x11::devicePointer(widget, inWindow, time);
    }

    QCursor cursorFor(const QPixmap& rendition, QPoint hotspot, qreal ratio) override
    {
        // The hotspot goes with the pixel that it names: the top-left corner of (7, 7) at 1 is
        // that of (14, 14) at 2. The toolkit takes a cursor's hotspot in logical pixels but hands
        // the X server the pixmap's device pixels with that hotspot unscaled, so the pointer would
        // designate a point up and left of the one it shows. Here the cursor is made at the
        // device's own size instead, at a ratio of 1, where the two agree.
        QPixmap image = rendition;
        image.setDevicePixelRatio(1);
        const int hx = int(std::floor(hotspot.x() * ratio + 1e-9)), hy = int(std::floor(hotspot.y() * ratio + 1e-9));
        return QCursor(image, hx, hy);
    }

    bool maximisable(const DisplayWindow& window) const override
    {
        // A window manager that honours the window's lack of a maximise button (mutter) leaves
        // maximising out of the actions it allows the window, and takes a request to maximise it
        // as one to restore it: it maximises the window itself as it places it, and a request at
        // that moment (when the window is not maximised yet) would leave it at its layout's size.
        if (!connection || !window.widget.windowHandle())
            return true;
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
            xcb_get_property(
                connection, 0, xcb_window_t(window.widget.winId()), atoms.allowedActions, XCB_ATOM_ATOM, 0, 64),
            nullptr);
        if (!reply)
            return true;
        bool may = true;
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* actions = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            may = std::find(actions, actions + count, atoms.maximiseHorizontally) != actions + count;
        }
        std::free(reply);
        return may; // a manager that lists no actions is asked
    }

    bool hasAccessibilityBridge() const override { return true; }
};

} // namespace

} // namespace x11

std::unique_ptr<Display> x11Display()
{
    auto* native = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return std::make_unique<x11::X11>(native ? native->connection() : nullptr);
}

} // namespace forms::detail
