// The X server's events on X11, read before the toolkit reads them, once for every listener of
// the display (x11.cpp): the pointer's motions, whose device pixel the toolkit rounds away on a
// scaled screen, and the program's windows that another client destroys, which the toolkit does
// not see go.

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_map>
#include <xcb/xinput.h>

#include "x11.h"

namespace forms::detail::x11 {

namespace {

// Each pointer motion over the program's windows: the toolkit's mouse event, which carries the X
// event's time, is then judged at the device position of its own X event, not where the pointer
// stands when the event is read (it may have moved on since).
class MotionLog {
public:
    struct Motion {
        xcb_window_t window;
        xcb_timestamp_t time;
        QPointF at; // in the window, device pixels
        QPointF onRoot; // on the screen, device pixels
    };

    void add(const Motion& motion)
    {
        // Those the toolkit never reports to the surface (over a menu, another window) are let go
        // as new ones come.
        if (motions_.size() == 256)
            motions_.pop_front();
        motions_.push_back(motion);
    }

    // The motion that the toolkit reports over that window at that time and place, in logical
    // pixels of the window (the toolkit maps the pointer in each monitor from its own corner, so
    // only the window's own pixels are sure to agree on a monitor away from the screen's corner):
    // its device pixels within the rounding of the logical ones. The toolkit reports them in their
    // order; those before it went to other widgets.
    std::optional<Motion> take(xcb_window_t window, xcb_timestamp_t time, QPointF inWindow, qreal ratio)
    {
        const QPointF device = inWindow * ratio;
        for (auto it = motions_.begin(); it != motions_.end(); ++it) {
            const QPointF off = it->at - device;
            if (it->window != window || it->time != time || std::abs(off.x()) > ratio || std::abs(off.y()) > ratio)
                continue;
            const Motion found = *it;
            motions_.erase(motions_.begin(), it + 1);
            return found;
        }
        return {};
    }

private:
    std::deque<Motion> motions_;
};

// The program's windows that another client destroyed. The toolkit leaves a DestroyNotify of its
// own windows unread: for it such a window is still there, shown, and modal if it is a box.
class GoneWatch {
public:
    // An event or an error carries the number of the last request that the server had done when
    // it sent it.
    void answered(uint32_t sequence)
    {
        // Request numbers wrap around at 32 bits: a number at most half their range ahead of
        // the mark is after it.
        if (!gone_.empty())
            std::erase_if(gone_, [sequence](const auto& g) { return g.second && int32_t(sequence - *g.second) >= 0; });
    }

    // The toolkit goes on asking things of the window it believes in (unmapping it, destroying it
    // as it unloads, drawing on it): the X server's errors about it are expected, and the toolkit
    // would print each.
    bool expected(const xcb_generic_error_t& error) const { return gone_.count(error.resource_id) != 0; }

    void destroyed(xcb_window_t id)
    {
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
            return;
        }
    }

private:
    // The toolkit has sent its last request about the window: a request sent now comes after all
    // of them, and once the server has done it every error about them has come. The window is
    // forgotten then, and its id (which the toolkit's connection may give to a new window or
    // pixmap) is the server's business again.
    void lastAsked(xcb_window_t id)
    {
        if (const auto it = gone_.find(id); it != gone_.end()) {
            // No reply, no error, no effect: only its number.
            it->second = xcb_no_operation(connection).sequence;
            xcb_flush(connection);
        }
    }

    // The windows gone, each with the number of a request sent after the toolkit's last about it,
    // once it has sent that.
    std::unordered_map<xcb_window_t, std::optional<uint32_t>> gone_;
};

class Events : public QAbstractNativeEventFilter {
public:
    Events()
    {
        // The toolkit reads the pointer through the X input extension (version 2) where the
        // server has it, and through core events elsewhere: both are read.
        const char name[] = "XInputExtension";
        xcb_query_extension_reply_t* reply
            = xcb_query_extension_reply(connection, xcb_query_extension(connection, std::strlen(name), name), nullptr);
        if (reply && reply->present)
            inputOpcode_ = reply->major_opcode;
        std::free(reply);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7f;
        // The input extension's events are laid out otherwise, without the request's number.
        if (kind != XCB_GE_GENERIC)
            gone.answered(event->full_sequence);
        switch (kind) {
        case 0:
            return gone.expected(*reinterpret_cast<const xcb_generic_error_t*>(event));
        case XCB_DESTROY_NOTIFY:
            gone.destroyed(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            return false;
        case XCB_MOTION_NOTIFY: {
            const auto* m = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            motions.add({m->event, m->time, QPointF(m->event_x, m->event_y), QPointF(m->root_x, m->root_y)});
            return false;
        }
        case XCB_GE_GENERIC: {
            const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (!inputOpcode_ || ge->extension != inputOpcode_ || ge->event_type != XCB_INPUT_MOTION)
                return false;
            const auto* m = reinterpret_cast<const xcb_input_motion_event_t*>(event);
            // The toolkit's pointer is the master device, whose events name the physical device
            // as their source; the same motion comes from that device too, which is not read.
            if (m->deviceid == m->sourceid)
                return false;
            const auto real = [](xcb_input_fp1616_t v) { return v / 65536.0; };
            motions.add({m->event, m->time, QPointF(real(m->event_x), real(m->event_y)),
                QPointF(real(m->root_x), real(m->root_y))});
            return false;
        }
        default:
            return false;
        }
    }

    MotionLog motions;
    GoneWatch gone;

private:
    uint8_t inputOpcode_ = 0;
};

// Kept for the life of the program, as the display that reads them is.
Events* events = nullptr;

} // namespace

void readEvents()
{
    events = new Events;
    qApp->installNativeEventFilter(events);
}

std::optional<DevicePosition> devicePointer(const QWidget& widget, QPointF inWindow, quint64 time)
{
    // The toolkit rounds the pointer's device pixel to a logical one, which at a ratio of 2 is
    // the same for two neighbouring device pixels: the X server's event says which one it is.
    const QWidget* top = widget.window();
    if (!connection || !top->windowHandle())
        return {};
    if (time != 0) {
        if (const auto motion = events->motions.take(
                xcb_window_t(top->winId()), xcb_timestamp_t(time), inWindow, top->devicePixelRatioF()))
            return DevicePosition{motion->at, motion->onRoot};
    }
    // An event of no motion (a tooltip's), or one whose X event went unseen: where the pointer
    // is now.
    const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(connection, xcb_window_t(top->winId()));
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection, cookie, nullptr);
    if (!reply)
        return {};
    const DevicePosition pointer{QPointF(reply->win_x, reply->win_y), QPointF(reply->root_x, reply->root_y)};
    const bool here = reply->same_screen;
    std::free(reply);
    if (!here)
        return {};
    return pointer;
}

} // namespace forms::detail::x11
