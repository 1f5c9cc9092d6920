// A window of the program destroyed by another client, on X11 (for the display of
// display/x11.cpp).

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <optional>
#include <unordered_map>

#include "runtime/src/display/display.h"
#include "runtime/src/display/x11.h"

namespace forms::detail::x11 {

namespace {

// Sees the X server's events before the toolkit, which leaves a DestroyNotify of its own windows
// unread: for it a window destroyed by another client is still there, shown, and modal if it is a
// box.
class GoneWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        // An event or an error carries the number of the last request that the server had done
        // when it sent it (the input extension's events are laid out otherwise, and left out).
        if (kind != XCB_GE_GENERIC && !gone_.empty())
            forgetAnswered(event->full_sequence);
        if (kind == 0) {
            // The toolkit goes on asking things of the window it believes in (unmapping it,
            // destroying it as it unloads, drawing on it): the X server's errors about it are
            // expected, and the toolkit would print each.
            return gone_.count(reinterpret_cast<const xcb_generic_error_t*>(event)->resource_id) != 0;
        }
        if (kind != XCB_DESTROY_NOTIFY)
            return false;
        const xcb_window_t id = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->internalWinId() != WId(id))
                continue;
            gone_.emplace(id, std::nullopt);
            // The toolkit asks things of the window until it lets it go, with its QWindow.
            if (QWindow* handle = top->windowHandle())
                QObject::connect(handle, &QObject::destroyed, qApp, [this, id] { lastAsked(id); });
            else
                lastAsked(id);
            // Not here, inside the toolkit's reading of events: an Unload handler may open a box.
            QMetaObject::invokeMethod(
                qApp,
                [window = QPointer<QWidget>(top)] {
                    if (window)
                        windowGone(window);
                },
                Qt::QueuedConnection);
            break;
        }
        return false;
    }

private:
    // The toolkit has sent its last request about the window: a request sent now comes after all
    // of them, and once the server has done it every error about them has come. The window is
    // forgotten then, and its id (which the toolkit's connection may give to a new window or
    // pixmap) is the server's business again.
    void lastAsked(xcb_window_t id)
    {
        if (const auto it = gone_.find(id); it != gone_.end() && connection) {
            // No reply, no error, no effect: only its number.
            it->second = xcb_no_operation(connection).sequence;
            xcb_flush(connection);
        }
    }

    void forgetAnswered(uint32_t sequence)
    {
        // Request numbers wrap around at 32 bits: a number at most half their range ahead of
        // the mark is after it.
        std::erase_if(gone_, [sequence](const auto& g) { return g.second && int32_t(sequence - *g.second) >= 0; });
    }

    // The windows gone, each with the number of a request sent after the toolkit's last about it,
    // once it has sent that.
    std::unordered_map<xcb_window_t, std::optional<uint32_t>> gone_;
};

} // namespace

std::unique_ptr<QAbstractNativeEventFilter> watchGone()
{
    auto watch = std::make_unique<GoneWatch>();
    qApp->installNativeEventFilter(watch.get());
    return watch;
}

} // namespace forms::detail::x11
