#include "runtime/src/gone.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <set>

#ifdef IVRANDEL_XCB
#include <xcb/xcb.h>
#endif

namespace forms::detail {

#ifdef IVRANDEL_XCB
namespace {

// Sees the X server's events before the toolkit, which leaves a DestroyNotify of its own windows
// unread: for it a window destroyed by another client is still there, shown and modal.
class GoneWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        if (kind == 0) {
            // The toolkit goes on asking things of the window it believes in (unmapping it,
            // destroying it as it unloads): the X server's errors about it are expected, and
            // the toolkit would print each.
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            return gone_.count(error->resource_id) != 0;
        }
        if (kind != XCB_DESTROY_NOTIFY)
            return false;
        const xcb_window_t id = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->internalWinId() != WId(id))
                continue;
            gone_.insert(id);
            // Not here, inside the toolkit's reading of events: the Unload handler may open a box.
            QMetaObject::invokeMethod(
                qApp, [window = QPointer<QWidget>(top)] {
                    if (window)
                        windowGone(window);
                },
                Qt::QueuedConnection);
            break;
        }
        return false;
    }

private:
    std::set<xcb_window_t> gone_;
};

} // namespace
#endif

void watchGoneWindows()
{
#ifdef IVRANDEL_XCB
    static GoneWatch watch;
    qApp->installNativeEventFilter(&watch);
#endif
}

} // namespace forms::detail
