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
// images. The looks and their order are the runtime's scene (display.h), whoever draws them.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "drawn_boxes.h"
#include "x11.h"

namespace forms::detail::x11 {

namespace {

bool queued = false; // requests wait in the connection's buffer

// A window's picture boxes, drawn by the X server from the window's first flush on.
struct ServerBoxes : DrawnBoxes {
    bool started = false; // what the server keeps is made, at the first flush
    xcb_window_t id = 0;
    xcb_gcontext_t gc = 0;
    uint32_t maxBytes = 0; // the most pixel bytes that one put-image request takes
    std::unordered_map<const void*, KeptLook<xcb_pixmap_t>> looks;
    std::vector<xcb_rectangle_t> plain; // strips of bare background, filled by the server
    uint32_t background = 0; // the surface's colour as a pixel of the window (a new context's)

    using DrawnBoxes::DrawnBoxes;

    ~ServerBoxes() override
    {
        // A program that ends closes its connection, and the X server frees what it held.
        if (!started || !qGuiApp || QCoreApplication::closingDown())
            return;
        for (auto& [box, look] : looks)
            xcb_free_pixmap(connection, look.made);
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
        id = xcb_window_t(window.widget.winId());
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

    // The surface as it lies now; the fills are in its colour, set once on the graphics context.
    Scene measure()
    {
        Scene scene = sceneOf(window);
        if (const uint32_t colour = scene.colour.rgb() & 0xffffff; colour != background) {
            background = colour;
            xcb_change_gc(connection, gc, XCB_GC_FOREGROUND, &background);
        }
        return scene;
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

    // What a piece shows, kept on the server as a pixmap of its device size.
    xcb_pixmap_t look(const Piece& piece, qreal ratio)
    {
        KeptLook<xcb_pixmap_t>& kept = looks[piece.id];
        if (kept.made && kept.fits(piece, ratio))
            return kept.made;
        if (kept.made)
            xcb_free_pixmap(connection, kept.made);
        const QSize size = piece.device.size();
        kept = {size, ratio, xcb_generate_id(connection)};
        xcb_create_pixmap(connection, 24, kept.made, id, uint16_t(size.width()), uint16_t(size.height()));
        put(kept.made, rendered(piece.look, size, ratio, piece.logical));
        return kept.made;
    }

    // The part of a piece that falls in the area, at its place, within the surface as a child
    // window would be: a ball that stands out of the top edge shows only its lower part.
    void copyPart(const Scene& scene, const Piece& piece, const QRect& area)
    {
        const QRect part = piece.device & area & scene.surface;
        if (part.isEmpty())
            return;
        const xcb_pixmap_t pixmap = look(piece, scene.ratio);
        const QPoint from = part.topLeft() - piece.device.topLeft();
        xcb_copy_area(connection, pixmap, id, gc, int16_t(from.x()), int16_t(from.y()), int16_t(part.x()),
            int16_t(part.y()), uint16_t(part.width()), uint16_t(part.height()));
        queued = true;
    }

    // The shown boxes that meet either rectangle, bottom first, whole.
    void copyOver(const Scene& scene, const QRect& one, const QRect& other)
    {
        for (const Piece& box : scene.boxes)
            if (box.device.intersects(one) || box.device.intersects(other))
                copyPart(scene, box, box.device);
    }

    void moved(const Piece& box, const QRect& was)
    {
        const Scene scene = measure();
        const QRect& is = box.device;
        // What the box no longer covers shows the surface under it again: its colour and the
        // images on it, drawn by the server from their looks, or else whatever lies there (a
        // label), which the toolkit repaints at the end of the pass, boxes after.
        plain.clear();
        for (const QRect& uncovered : minus(was, is)) {
            const QRect strip = uncovered & scene.surface;
            if (!strip.isEmpty() && !toolkitRepaints(window, strip))
                plain.push_back(
                    {int16_t(strip.x()), int16_t(strip.y()), uint16_t(strip.width()), uint16_t(strip.height())});
        }
        if (!plain.empty()) {
            xcb_poly_fill_rectangle(connection, id, gc, uint32_t(plain.size()), plain.data());
            queued = true;
            // Images in layout order, a later one over an earlier one, as the surface paints them.
            for (const Piece& image : scene.images)
                for (const xcb_rectangle_t& r : plain)
                    copyPart(scene, image, QRect(r.x, r.y, r.width, r.height));
        }
        copyOver(scene, was, is);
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

    void flushed() override
    {
        if (!drawing() || !window.widget.isVisible() || !window.widget.windowHandle())
            return;
        if (!started) {
            if (!usable())
                return giveBack();
            started = true;
        }
        const Scene scene = measure();
        copyOver(scene, scene.surface, scene.surface);
        send();
    }
};

} // namespace

void send()
{
    if (queued)
        xcb_flush(connection);
    queued = false;
}

std::unique_ptr<WindowData> serverBoxes(DisplayWindow& window)
{
    return std::make_unique<ServerBoxes>(window);
}

void serverBoxesShown(DisplayWindow& window)
{
    if (serverDrawsBoxes(window))
        DrawnBoxes::of<ServerBoxes>(window)->watch();
}

void serverBoxesFlushed(DisplayWindow& window)
{
    if (ServerBoxes* boxes = DrawnBoxes::of<ServerBoxes>(window))
        boxes->flushed();
}

bool serverDrawsBoxes(const DisplayWindow& window)
{
    const ServerBoxes* boxes = DrawnBoxes::of<ServerBoxes>(window);
    return boxes && boxes->drawing();
}

void serverBoxMoved(DisplayWindow& window, const Piece& box, const QRect& before)
{
    // Before the window's first flush there is nothing on the screen to move: the boxes are
    // drawn after it.
    if (ServerBoxes& boxes = *DrawnBoxes::of<ServerBoxes>(window); boxes.started)
        boxes.moved(box, before);
}

} // namespace forms::detail::x11
