// The pointer on X11: each motion's device pixel, which the toolkit rounds away on a scaled
// screen, read from the X server's event (for the display of display/x11.cpp).

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <xcb/xinput.h>

#include "runtime/src/display/x11.h"

namespace forms::detail::x11 {

namespace {

// Sees each pointer motion over the program's windows before the toolkit, which rounds its
// position to logical pixels: the toolkit's mouse event, which carries the X event's time, is then
// judged at the device position of its own X event, not where the pointer stands when the event is
// read (it may have moved on since).
class MotionLog : public QAbstractNativeEventFilter {
public:
    struct Motion {
        xcb_window_t window;
        xcb_timestamp_t time;
        QPointF at;     // in the window, device pixels
        QPointF onRoot; // on the screen, device pixels
    };

    explicit MotionLog(xcb_connection_t* c)
    {
        // The toolkit reads the pointer through the X input extension (version 2) where the
        // server has it, and through core events elsewhere: both are seen.
        const char name[] = "XInputExtension";
        xcb_query_extension_reply_t* reply
            = xcb_query_extension_reply(c, xcb_query_extension(c, std::strlen(name), name), nullptr);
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
        if (kind == XCB_MOTION_NOTIFY) {
            const auto* m = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
            add({m->event, m->time, QPointF(m->event_x, m->event_y), QPointF(m->root_x, m->root_y)});
        } else if (kind == XCB_GE_GENERIC && inputOpcode_
            && reinterpret_cast<const xcb_ge_generic_event_t*>(event)->extension == inputOpcode_
            && reinterpret_cast<const xcb_ge_generic_event_t*>(event)->event_type == XCB_INPUT_MOTION) {
            const auto* m = reinterpret_cast<const xcb_input_motion_event_t*>(event);
            // The toolkit's pointer is the master device, whose events name the physical device
            // as their source; the same motion comes from that device too, which is not read.
            if (m->deviceid == m->sourceid)
                return false;
            const auto real = [](xcb_input_fp1616_t v) { return v / 65536.0; };
            add({m->event, m->time, QPointF(real(m->event_x), real(m->event_y)),
                QPointF(real(m->root_x), real(m->root_y))});
        }
        return false;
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
    void add(const Motion& motion)
    {
        // Those the toolkit never reports to the surface (over a menu, another window) are let go
        // as new ones come.
        if (motions_.size() == 256)
            motions_.pop_front();
        motions_.push_back(motion);
    }

    uint8_t inputOpcode_ = 0;
    std::deque<Motion> motions_;
};

MotionLog* motions = nullptr;

} // namespace

void readMotions()
{
    // Kept for the life of the program, as the display that asks it is.
    motions = new MotionLog(connection);
    qApp->installNativeEventFilter(motions);
}

std::optional<DevicePosition> devicePointer(const QWidget& widget, QPointF inWindow, quint64 time)
{
    // The toolkit rounds the pointer's device pixel to a logical one, which at a ratio of 2 is
    // the same for two neighbouring device pixels: the X server's event says which one it is.
    const QWidget* top = widget.window();
    if (!connection || !top->windowHandle())
        return {};
    if (time != 0) {
        if (const auto motion
            = motions->take(xcb_window_t(top->winId()), xcb_timestamp_t(time), inWindow, top->devicePixelRatioF()))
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
