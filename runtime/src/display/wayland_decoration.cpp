// A window without a minimise or a maximise button draws its own title bar on Wayland, frameless
// to the toolkit (display/wayland.cpp). A compositor that decorates windows itself (xdg-decoration)
// may still draw its own above it: sway decorates every tiled window, whatever the window asks.
// So at each show the runtime asks the compositor, on the window's toplevel, to leave the
// decoration to the window, and reads its answer: while it says it decorates the window itself,
// the runtime's bar is hidden; where it leaves it to the window (KWin, or sway's floating
// windows), or offers no such protocol (weston, mutter), the bar shows.
//
// The request must come before the toplevel's first buffer, and the decoration must go before the
// toplevel does, which the toolkit makes at each show and destroys at each hide: the request goes
// as soon as the show is done, or at the latest when the window is first exposed, before its first
// paint; the decoration goes as the window starts to hide. The compositor's answers arrive on the
// runtime's own queue (display/wayland_connection.cpp), which is read whenever the window is
// exposed, resized or repainted, before the toolkit paints it.

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <utility>

#include "titlebar.h"
#include "wayland_connection.h"
#include "wayland_decoration.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"

namespace forms::detail {

namespace {

class Decoration : public QObject {
public:
    Decoration(QWidget& window, QWidget& bar)
        : QObject(&window)
        , window_(window)
        , bar_(&bar)
    {
        window.installEventFilter(this);
    }

    ~Decoration() override { release(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_) {
            // Told before the toolkit shows the window and makes its toplevel: the request waits
            // for the show to be done.
            if (event->type() == QEvent::Show)
                watch();
            return false;
        }
        switch (event->type()) {
        case QEvent::Expose:
            dispatchWaylandEvents();
            request();
            break;
        case QEvent::Resize:
        case QEvent::UpdateRequest:
            dispatchWaylandEvents();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void watch()
    {
        QWindow* handle = window_.windowHandle();
        if (!handle)
            return;
        if (handle != watched_) {
            watched_ = handle;
            handle->installEventFilter(this);
            // The toolkit's window tells that it hides before it destroys its toplevel.
            connect(handle, &QWindow::visibleChanged, this, [this](bool visible) {
                if (!visible)
                    release();
            });
        }
        QMetaObject::invokeMethod(this, &Decoration::request, Qt::QueuedConnection);
    }

    // Asks for the window's own decoration on its current toplevel, once a toplevel.
    void request()
    {
        const WaylandConnection* c = waylandConnection();
        if (!c || !c->decorations || !watched_ || !watched_->isVisible())
            return;
        xdg_toplevel* toplevel = toplevelOf(watched_);
        if (!toplevel) {
            static bool told = false;
            if (!std::exchange(told, true))
                std::fprintf(stderr,
                    "ivrandel: the toolkit gives no xdg-shell toplevel for a window: the compositor may draw its "
                    "title bar above the window's own\n");
            return;
        }
        if (toplevel == toplevel_)
            return;
        release();
        toplevel_ = toplevel;
        decoration_ = zxdg_decoration_manager_v1_get_toplevel_decoration(c->decorations, toplevel);
        static const zxdg_toplevel_decoration_v1_listener listener = {
            .configure = [](void* data, zxdg_toplevel_decoration_v1*,
                             uint32_t mode) { static_cast<Decoration*>(data)->configured(mode); },
        };
        zxdg_toplevel_decoration_v1_add_listener(decoration_, &listener, this);
        zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
        wl_display_flush(c->display);
    }

    void configured(uint32_t mode)
    {
        if (bar_)
            showTitleBar(*bar_, mode != ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
    }

    void release()
    {
        if (!decoration_)
            return;
        zxdg_toplevel_decoration_v1_destroy(decoration_);
        decoration_ = nullptr;
        toplevel_ = nullptr;
        if (const WaylandConnection* c = waylandConnection())
            wl_display_flush(c->display);
    }

    QWidget& window_;
    QPointer<QWidget> bar_;
    QPointer<QWindow> watched_;
    xdg_toplevel* toplevel_ = nullptr; // the toplevel that decoration_ was made for
    zxdg_toplevel_decoration_v1* decoration_ = nullptr;
};

} // namespace

void followDecoration(QWidget& window, QWidget& bar)
{
    new Decoration(window, bar);
}

} // namespace forms::detail
