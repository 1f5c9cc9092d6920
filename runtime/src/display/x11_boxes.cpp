// X11's picture boxes, drawn by the X server for its display (display/x11.cpp).
//
// The game's balls are picture boxes that its timers move at every frame, so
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
// images. The looks and their order are those of boxes.cpp, whoever draws them.

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "runtime/form.h"
#include "runtime/src/boxes.h"
#include "runtime/src/display/x11.h"
#include "runtime/src/form_window.h"

namespace forms::detail::x11 {

namespace {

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
        if (const uint32_t colour = surfaceColour(window.form).rgb() & 0xffffff; colour != background) {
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

    // What a box or an image shows, at its size in device pixels (a box's border around its
    // logical size), kept on the server for it.
    const Look& look(const Control& c, const detail::Look& shows, const QSize& size, const QSize& logical)
    {
        Look& l = looks[&c];
        if (l.pixmap && l.size == size && l.ratio == ratio)
            return l;
        if (l.pixmap)
            xcb_free_pixmap(connection, l.pixmap);
        const QImage image = rendered(shows, size, ratio, logical);
        l = {size, ratio, xcb_generate_id(connection)};
        xcb_create_pixmap(connection, 24, l.pixmap, id, uint16_t(size.width()), uint16_t(size.height()));
        put(l.pixmap, image);
        return l;
    }

    // The part of a look that falls in the area, at its place.
    void copyPart(const Control& c, const detail::Look& shows, const QSize& logical, const QRect& at, const QRect& area)
    {
        const QRect part = at & area & surface;
        if (part.isEmpty())
            return;
        const Look& l = look(c, shows, at.size(), logical);
        const QPoint from = part.topLeft() - at.topLeft();
        xcb_copy_area(connection, l.pixmap, id, gc, int16_t(from.x()), int16_t(from.y()), int16_t(part.x()),
            int16_t(part.y()), uint16_t(part.width()), uint16_t(part.height()));
        queued = true;
    }

    // The box at its place, within the surface as a child window would be: a ball that stands
    // out of the top edge shows only its lower part.
    void copy(const PictureBox& box, const QRect& at) { copyPart(box, lookOf(box), surfaceRect(box).size(), at, at); }

    // The shown boxes that meet either rectangle, bottom first, whole.
    void copyOver(const QRect& one, const QRect& other)
    {
        for (const PictureBox* box : shownBoxes(window.form))
            if (const QRect d = device(surfaceRect(*box)); d.intersects(one) || d.intersects(other))
                copy(*box, d);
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
            if (!toolkitRepaints(window.form, logicalOfDevice(*window.surface, strip).toAlignedRect()))
                plain.push_back(
                    {int16_t(strip.x()), int16_t(strip.y()), uint16_t(strip.width()), uint16_t(strip.height())});
        }
        if (!plain.empty()) {
            xcb_poly_fill_rectangle(connection, id, gc, uint32_t(plain.size()), plain.data());
            queued = true;
            // Images in layout order, a later one over an earlier one, as the surface paints them.
            for (const Image* image : shownImages(window.form)) {
                const detail::Look shows = lookOf(*image, surfaceColour(window.form));
                const QRect at = device(pictureRect(*image));
                for (const xcb_rectangle_t& r : plain)
                    copyPart(*image, shows, {}, at, QRect(r.x, r.y, r.width, r.height));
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
        return onServer && boxesAfterExpose(window, watched, event);
    }
};

ServerBoxes* boxesOf(const Window& window)
{
    // Only this display gives its windows data.
    return static_cast<ServerBoxes*>(window.displayData.get());
}

} // namespace

void send()
{
    if (queued)
        xcb_flush(connection);
    queued = false;
}

std::unique_ptr<WindowData> serverBoxes(Window& window)
{
    return std::make_unique<ServerBoxes>(window);
}

void serverBoxesShown(Window& window)
{
    if (serverDrawsBoxes(window) && window.windowHandle())
        window.windowHandle()->installEventFilter(boxesOf(window));
}

void serverBoxesFlushed(Window& window)
{
    if (!serverDrawsBoxes(window) || !window.isVisible() || !window.windowHandle())
        return;
    ServerBoxes& boxes = *boxesOf(window);
    if (!boxes.started) {
        if (!boxes.usable()) {
            // The toolkit paints them, then.
            boxes.onServer = false;
            toolkitPaintsBoxes(window.form);
            return;
        }
        boxes.started = true;
    }
    boxes.redrawAll();
    send();
}

bool serverDrawsBoxes(const Window& window)
{
    const ServerBoxes* boxes = boxesOf(window);
    return boxes && boxes->onServer;
}

void serverBoxMoved(Window& window, const QRect& before, const QRect& now)
{
    // Before the window's first flush there is nothing on the screen to move: the boxes are
    // drawn after it.
    if (ServerBoxes& boxes = *boxesOf(window); boxes.started)
        boxes.moved(before, now);
}

} // namespace forms::detail::x11
