// X11. Each pointer motion's device pixel, which the toolkit rounds away on a scaled screen, is
// read from the X server's event; the server takes a cursor in device pixels, and draws the
// picture boxes.
//
// The picture boxes. The game's balls are picture boxes that its timers move at every frame, so
// that moving one is the program's steady work while it is played. Drawn by the toolkit, a move
// costs a repaint of the uncovered strips, a paint of the box and a flush of both to the screen:
// on an X11 display that is more than the X server spends on the move itself, whatever the
// window's size. So here the X server draws the boxes: each box's look, and each image's, is
// kept on it as a pixmap, and a move is one fill of the strips the box uncovered with the
// surface's colour, a copy of the image parts under them, and one copy of the box at its new
// place (where a label or a button lies under a strip, the toolkit repaints it). The toolkit
// paints the window without its boxes, and after it has put any part of it on the screen the
// boxes are copied back on top. On Wayland the compositor draws them (display/wayland_boxes.cpp);
// elsewhere (the tests' offscreen platform) the surface paints the boxes above its labels and
// images.

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QImage>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include "runtime/form.h"
#include "runtime/src/display/choose.h"
#include "runtime/src/native.h"
#include "runtime/src/resources.h"
#include "runtime/src/surface.h"
#include "runtime/src/window.h"

namespace forms::detail {

namespace {

xcb_connection_t* connection = nullptr;
bool queued = false; // requests wait in the connection's buffer

// A window's picture boxes, drawn by the X server from the window's first flush on.
struct ServerBoxes : WindowData, QObject {
    Window& window;
    // Whether the server draws them: until the first flush finds it cannot, as on a display
    // whose pixels the boxes' looks do not fit.
    bool onServer = true;
    bool started = false; // what the server keeps is made, at the first flush
    xcb_window_t id = 0;
    xcb_gcontext_t gc = 0;
    uint32_t maxBytes = 0; // the most pixel bytes that one put-image request takes
    // The window's scale and the surface's device rectangle in it, as of the toolkit's last
    // flush, which follows any change of either.
    qreal ratio = 1;
    QPoint offset;
    QRect surface;
    struct Look {
        QSize size;
        qreal ratio = 0;
        xcb_pixmap_t pixmap = 0;
    };
    std::unordered_map<const Control*, Look> looks;
    std::vector<xcb_rectangle_t> plain; // strips of bare background, filled by the server
    uint32_t background = 0; // the surface's colour as a pixel of the window (a new context's)

    explicit ServerBoxes(Window& w)
        : window(w)
    {
    }

    ~ServerBoxes() override
    {
        // A program that ends closes its connection, and the X server frees what it held.
        if (!started || !qGuiApp || QCoreApplication::closingDown())
            return;
        for (auto& [box, look] : looks)
            xcb_free_pixmap(connection, look.pixmap);
        if (gc)
            xcb_free_gc(connection, gc);
        xcb_flush(connection);
    }

    // The boxes' looks are put on the server as 32-bit pixels, blue first, for a window of depth
    // 24 whose visual keeps red, green and blue in that order. Any other display keeps its boxes
    // painted by the toolkit.
    bool usable()
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return false;
        bool formatOk = false;
        for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
            if (it.data->depth == 24)
                formatOk = it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
        if (!formatOk)
            return false;
        id = xcb_window_t(window.winId());
        const auto geometryCookie = xcb_get_geometry(connection, id);
        const auto attributesCookie = xcb_get_window_attributes(connection, id);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, geometryCookie, nullptr);
        xcb_get_window_attributes_reply_t* attributes
            = xcb_get_window_attributes_reply(connection, attributesCookie, nullptr);
        const bool depthOk = geometry && geometry->depth == 24;
        const xcb_visualid_t visual = attributes ? attributes->visual : 0;
        std::free(geometry);
        std::free(attributes);
        if (!depthOk || !isRgb(setup, visual))
            return false;
        gc = xcb_generate_id(connection);
        const uint32_t noExposures = 0;
        xcb_create_gc(connection, gc, id, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        // The request's length is counted in 4-byte units, its header is 24 bytes.
        maxBytes = std::min<uint32_t>(xcb_get_maximum_request_length(connection), 1u << 20) * 4 - 24;
        return true;
    }

    static bool isRgb(const xcb_setup_t* setup, xcb_visualid_t visual)
    {
        for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
            for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth))
                for (auto v = xcb_depth_visuals_iterator(depth.data); v.rem; xcb_visualtype_next(&v))
                    if (v.data->visual_id == visual)
                        return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xff0000
                            && v.data->green_mask == 0xff00 && v.data->blue_mask == 0xff;
        return false;
    }

    // Where the toolkit puts things now.
    void measure()
    {
        ratio = window.surface->devicePixelRatioF();
        offset = window.surface->mapTo(&window, QPoint());
        surface = device(window.surface->rect());
        // The fills are in the surface's colour, set once on the graphics context.
        if (const uint32_t colour = resolve(window.form.layout.backColor).rgb() & 0xffffff; colour != background) {
            background = colour;
            xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &background);
        }
    }

    // A logical rectangle of the surface on whole device pixels of the window, as a child window
    // of the toolkit would lie.
    QRect device(const QRect& logical) const
    {
        return logical.isEmpty() ? QRect() : deviceRect(logical, ratio, offset);
    }

    // An image onto a pixmap, in requests the server takes.
    void put(xcb_pixmap_t pixmap, const QImage& image)
    {
        const int rowBytes = int(image.bytesPerLine());
        const int rowsPerRequest = std::max(1, int(maxBytes / uint32_t(rowBytes)));
        for (int y = 0; y < image.height(); y += rowsPerRequest) {
            const int n = std::min(rowsPerRequest, image.height() - y);
            xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width()), uint16_t(n), 0,
                int16_t(y), 0, 24, uint32_t(n * rowBytes), image.constScanLine(y));
        }
    }

    // A box as the surface would paint it, or an image's picture over the surface's colour, at its
    // size in device pixels, kept on the server.
    const Look& look(const Control& c, const QSize& size)
    {
        Look& l = looks[&c];
        if (l.pixmap && l.size == size && l.ratio == ratio)
            return l;
        if (l.pixmap)
            xcb_free_pixmap(connection, l.pixmap);
        const bool isBox = c.kind() == Control::Kind::pictureBox;
        const auto* box = isBox ? &static_cast<const PictureBox&>(c) : nullptr;
        const Picture picture = isBox ? box->picture : static_cast<const Image&>(c).picture;
        QImage image(size, QImage::Format_RGB32);
        image.fill(isBox ? resolve(box->backColor) : resolve(window.form.layout.backColor));
        {
            QPainter p(&image);
            const QPixmap& drawn = ratio == 1 ? pixmap(picture) : pixmap(picture, ratio);
            // The rendition one to one from its corner, as the surface draws it.
            p.drawPixmap(QRectF(QPointF(0, 0), QSizeF(size)), drawn, QRectF(QPointF(0, 0), QSizeF(size)));
            if (isBox && box->borderStyle != 0) {
                p.scale(ratio, ratio);
                p.setPen(resolve(colour::windowText));
                p.drawRect(QRect(QPoint(0, 0), surfaceRect(c).size()).adjusted(0, 0, -1, -1));
            }
        }
        l = {size, ratio, xcb_generate_id(connection)};
        xcb_create_pixmap(connection, 24, l.pixmap, id, uint16_t(size.width()), uint16_t(size.height()));
        put(l.pixmap, image);
        return l;
    }

    // Where an image's picture lies, in device pixels of the window.
    QRect pictureRect(const Image& image) const
    {
        return device(QRect(surfaceRect(image).topLeft(), pixmap(image.picture).size()));
    }

    // The part of a look that falls in the area, at its place.
    void copyPart(const Control& c, const QRect& at, const QRect& area)
    {
        const QRect part = at & area & surface;
        if (part.isEmpty())
            return;
        const Look& l = look(c, at.size());
        const QPoint from = part.topLeft() - at.topLeft();
        xcb_copy_area(connection, l.pixmap, id, gc, int16_t(from.x()), int16_t(from.y()), int16_t(part.x()),
            int16_t(part.y()), uint16_t(part.width()), uint16_t(part.height()));
        queued = true;
    }

    // The box at its place, within the surface as a child window would be: a ball that stands
    // out of the top edge shows only its lower part.
    void copy(const PictureBox& box, const QRect& at) { copyPart(box, at, at); }

    // The shown boxes that meet either rectangle, bottom first, whole.
    void copyOver(const QRect& one, const QRect& other)
    {
        for (Control* c : window.form.controls())
            if (c->kind() == Control::Kind::pictureBox && c->native() && shown(*c))
                if (const QRect d = device(surfaceRect(*c)); d.intersects(one) || d.intersects(other))
                    copy(static_cast<const PictureBox&>(*c), d);
    }

    // Whether the server can draw what lies under the boxes there: the surface's colour and
    // images, but no label or button (within a device pixel, which a scaled picture's edge may
    // reach).
    bool drawable(const QRect& strip) const
    {
        for (Control* c : window.form.controls()) {
            const auto kind = c->kind();
            if ((kind == Control::Kind::label || kind == Control::Kind::button) && shown(*c)
                && device(surfaceRect(*c)).adjusted(-1, -1, 1, 1).intersects(strip))
                return false;
        }
        return true;
    }

    void moved(const QRect& before, const QRect& now)
    {
        const QRect was = device(before), is = device(now);
        // What the box no longer covers shows the surface under it again: its colour and the
        // images on it, drawn by the server from their looks, or else whatever lies there (a
        // label), which the toolkit repaints at the end of the pass, boxes after.
        plain.clear();
        for (const QRect& uncovered : minus(was, is)) {
            const QRect strip = uncovered & surface;
            if (strip.isEmpty())
                continue;
            if (drawable(strip))
                plain.push_back(
                    {int16_t(strip.x()), int16_t(strip.y()), uint16_t(strip.width()), uint16_t(strip.height())});
            else
                updateSurface(window.form, logicalOfDevice(*window.surface, strip).toAlignedRect());
        }
        if (!plain.empty()) {
            xcb_poly_fill_rectangle(connection, id, gc, uint32_t(plain.size()), plain.data());
            queued = true;
            // Images in layout order, a later one over an earlier one, as the surface paints them.
            for (Control* c : window.form.controls())
                if (c->kind() == Control::Kind::image && c->native() && shown(*c)) {
                    const auto& image = static_cast<const Image&>(*c);
                    const QRect at = pictureRect(image);
                    for (const xcb_rectangle_t& r : plain)
                        copyPart(image, at, QRect(r.x, r.y, r.width, r.height));
                }
        }
        copyOver(was, is);
    }

    // The rectangles of a that b does not cover: the bands above and below b, and the parts left
    // and right of it in between. A ball's step leaves two of them.
    struct Parts {
        std::array<QRect, 4> rects;
        int n = 0;
        void add(const QRect& r) { rects[size_t(n++)] = r; }
        const QRect* begin() const { return rects.data(); }
        const QRect* end() const { return rects.data() + n; }
    };
    static Parts minus(const QRect& a, const QRect& b)
    {
        Parts parts;
        if (!a.intersects(b)) {
            if (!a.isEmpty())
                parts.add(a);
            return parts;
        }
        const int top = std::max(a.top(), b.top()), bottom = std::min(a.bottom(), b.bottom());
        if (a.top() < b.top())
            parts.add(QRect(QPoint(a.left(), a.top()), QPoint(a.right(), b.top() - 1)));
        if (a.bottom() > b.bottom())
            parts.add(QRect(QPoint(a.left(), b.bottom() + 1), QPoint(a.right(), a.bottom())));
        if (a.left() < b.left())
            parts.add(QRect(QPoint(a.left(), top), QPoint(b.left() - 1, bottom)));
        if (a.right() > b.right())
            parts.add(QRect(QPoint(b.right() + 1, top), QPoint(a.right(), bottom)));
        return parts;
    }

    void redrawAll()
    {
        measure();
        copyOver(surface, surface);
    }

    // An expose is answered from the backing store, which holds no box: the window's own
    // handling runs first, then the boxes go back on top.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (onServer && watched == static_cast<QObject*>(window.windowHandle()) && event->type() == QEvent::Expose) {
            watched->event(event);
            display().windowFlushed(window);
            return true;
        }
        return false;
    }
};

ServerBoxes* boxesOf(const Window& window)
{
    // Only this display gives its windows data.
    return static_cast<ServerBoxes*>(window.displayData.get());
}

void send()
{
    if (queued)
        xcb_flush(connection);
    queued = false;
}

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

class X11 : public Display {
public:
    explicit X11(xcb_connection_t* c)
    {
        connection = c;
        if (connection) {
            qApp->installNativeEventFilter(&gone_);
            motions_.emplace(connection);
            qApp->installNativeEventFilter(&*motions_);
        }
    }

    void windowLoaded(Window& window) override
    {
        const auto& all = window.form.controls();
        if (connection
            && std::any_of(all.begin(), all.end(), [](Control* c) { return c->kind() == Control::Kind::pictureBox; }))
            window.displayData = std::make_unique<ServerBoxes>(window);
    }

    void windowShown(Window& window) override
    {
        if (drawsBoxes(window) && window.windowHandle())
            window.windowHandle()->installEventFilter(boxesOf(window));
    }

    void windowFlushed(Window& window) override
    {
        if (!drawsBoxes(window) || !window.isVisible() || !window.windowHandle())
            return;
        ServerBoxes& boxes = *boxesOf(window);
        if (!boxes.started) {
            if (!boxes.usable()) {
                // The toolkit paints them, then.
                boxes.onServer = false;
                for (Control* c : window.form.controls())
                    if (c->kind() == Control::Kind::pictureBox && c->native())
                        updateSurface(window.form, c->native()->painted);
                return;
            }
            boxes.started = true;
        }
        boxes.redrawAll();
        send();
    }

    bool drawsBoxes(const Window& window) const override
    {
        const ServerBoxes* boxes = boxesOf(window);
        return boxes && boxes->onServer;
    }

    void boxMoved(Window& window, Control& box, const QRect& before, const QRect& now) override
    {
        if (!drawsBoxes(window))
            return Display::boxMoved(window, box, before, now);
        // Before the window's first flush there is nothing on the screen to move: the boxes are
        // drawn after it.
        if (ServerBoxes& boxes = *boxesOf(window); boxes.started)
            boxes.moved(before, now);
    }

    void changesApplied() override { send(); }

    std::optional<Pointer> devicePointer(const QWidget& widget, QPointF inWindow, quint64 time) override
    {
        // The toolkit rounds the pointer's device pixel to a logical one, which at a ratio of 2 is
        // the same for two neighbouring device pixels: the X server's event says which one it is.
        const QWidget* top = widget.window();
        if (!connection || !top->windowHandle())
            return {};
        if (time != 0) {
            if (const auto motion
                = motions_->take(xcb_window_t(top->winId()), xcb_timestamp_t(time), inWindow, top->devicePixelRatioF()))
                return Pointer{
                    QPoint(int(std::floor(motion->at.x())), int(std::floor(motion->at.y()))), motion->onRoot};
        }
        // An event of no motion (a tooltip's), or one whose X event went unseen: where the pointer
        // is now.
        const xcb_query_pointer_cookie_t cookie = xcb_query_pointer(connection, xcb_window_t(top->winId()));
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(connection, cookie, nullptr);
        if (!reply)
            return {};
        const Pointer pointer{QPoint(reply->win_x, reply->win_y), QPointF(reply->root_x, reply->root_y)};
        const bool here = reply->same_screen;
        std::free(reply);
        if (!here)
            return {};
        return pointer;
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

    bool maximisable(const Window& window) const override
    {
        // A window manager that honours the window's lack of a maximise button (mutter) leaves
        // maximising out of the actions it allows the window, and takes a request to maximise it
        // as one to restore it: it maximises the window itself as it places it, and a request at
        // that moment (when the window is not maximised yet) would leave it at its layout's size.
        if (!connection || !window.windowHandle())
            return true;
        const auto atom = [](const char* name) {
            xcb_intern_atom_reply_t* reply
                = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
            const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
            std::free(reply);
            return a;
        };
        static const xcb_atom_t allowed = atom("_NET_WM_ALLOWED_ACTIONS");
        static const xcb_atom_t horizontally = atom("_NET_WM_ACTION_MAXIMIZE_HORZ");
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
            xcb_get_property(connection, 0, xcb_window_t(window.winId()), allowed, XCB_ATOM_ATOM, 0, 64), nullptr);
        if (!reply)
            return true;
        bool may = true;
        if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
            const auto* actions = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / 4;
            may = std::find(actions, actions + count, horizontally) != actions + count;
        }
        std::free(reply);
        return may; // a manager that lists no actions is asked
    }

    bool hasAccessibilityBridge() const override { return true; }

private:
    GoneWatch gone_;
    std::optional<MotionLog> motions_;
};

} // namespace

std::unique_ptr<Display> x11Display()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return std::make_unique<X11>(x11 ? x11->connection() : nullptr);
}

} // namespace forms::detail
