// Wayland: the compositor draws the picture boxes.
//
// The game's balls are picture boxes that its timers move at every frame. Drawn by the toolkit,
// a move costs a repaint of the uncovered strips and of the box, then a commit of the window's
// whole buffer: the toolkit's shared-memory backing store paints into a second buffer while the
// compositor holds the first (a software compositor keeps it until the next commit), and copies
// the whole previous picture into it before each paint. So a step costs a copy of the window,
// growing with its area. Here each box is a subsurface of the window's surface with a small
// buffer of its own holding its look, stacked above the window in the order of the boxes, taking
// no input (the pointer stays on the window's surface, where the runtime finds the control under
// it and the window's cursor shows); a move is a new position for the subsurface and a commit of
// the window's surface with no new buffer, and the compositor puts the pixels together. A box
// that stands out of the surface (a ball above the top edge of the play field) shows only its part
// on the surface, from a buffer of that part, as a child widget would be clipped. The toolkit
// paints the window without its boxes (drawn_boxes.h). The looks and their order are the
// runtime's scene (display.h), whoever draws them.
//
// The runtime reaches the compositor on the toolkit's connection (wayland_connection.cpp).

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <qpa/qplatformwindow.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

#include "drawn_boxes.h"
#include "wayland_boxes.h"
#include "wayland_connection.h"

namespace forms::detail {

namespace {

// The toolkit's connection, where the compositor offers what the boxes need.
const WaylandConnection* connection()
{
    const WaylandConnection* c = waylandConnection();
    return c && c->compositor && c->subcompositor && c->shm ? c : nullptr;
}

// A buffer of shared memory holding a picture, never written after it is made. A buffer that
// its box no longer needs is destroyed once the compositor has let go of it: a compositor may
// stop showing a surface whose buffer goes while it still reads it.
struct Buffer {
    wl_buffer* buffer = nullptr;
    bool busy = false; // attached, and not released yet
    bool retired = false;

    static Buffer* make(const QImage& image)
    {
        const WaylandConnection& c = *connection();
        const int stride = image.width() * 4;
        const size_t bytes = size_t(stride) * size_t(image.height());
        const int fd = memfd_create("ivrandel-box", MFD_CLOEXEC);
        if (fd < 0)
            return nullptr;
        void* memory = MAP_FAILED;
        if (ftruncate(fd, off_t(bytes)) == 0)
            memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        // QImage's RGB32 is the compositor's XRGB8888 on a little-endian machine.
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(
                static_cast<char*>(memory) + size_t(y) * size_t(stride), image.constScanLine(y), size_t(stride));
        munmap(memory, bytes);
        wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, int32_t(bytes));
        close(fd);
        auto* b = new Buffer;
        b->buffer = wl_shm_pool_create_buffer(pool, 0, image.width(), image.height(), stride, WL_SHM_FORMAT_XRGB8888);
        wl_shm_pool_destroy(pool);
        static const wl_buffer_listener listener = {
            .release =
                [](void* data, wl_buffer*) {
                    auto* b = static_cast<Buffer*>(data);
                    b->busy = false;
                    if (b->retired)
                        b->destroy();
                },
        };
        wl_buffer_add_listener(b->buffer, &listener, b);
        return b;
    }

    void retire()
    {
        if (busy)
            retired = true;
        else
            destroy();
    }

private:
    void destroy()
    {
        wl_buffer_destroy(buffer);
        delete this;
    }
};

struct CompositorBoxes;
std::vector<CompositorBoxes*> all;

struct CompositorBoxes : DrawnBoxes {
    // The window's surface while it is shown, the boxes being its subsurfaces.
    wl_surface* parent = nullptr;
    // Positions that wait for a commit of the window's surface.
    bool moved = false;
    // Whether the toolkit has drawn the window since it was last shown: it has handled an expose
    // of the configured surface, and put a buffer on it.
    bool drawn = false;

    // Where the toolkit puts things, as of its last flush: the window's scale, the buffer's scale
    // (device pixels to one unit of the surface), the surface's device rectangle, and the window's
    // size in units of the surface, which the toolkit's last buffer has.
    qreal ratio = 0;
    int scale = 1;
    QRect surface;
    QSize flushedSize;

    struct Box {
        const void* id = nullptr; // the piece's
        wl_surface* surface = nullptr;
        wl_subsurface* subsurface = nullptr;
        KeptLook<QImage> look;
        Buffer* whole = nullptr; // the whole look, made when first shown whole
        Buffer* partial = nullptr; // a part of the look, attached once, where the box stands out
        QRect part; // the part of the look attached, empty when none is
        QPoint position;
    };
    std::vector<Box> boxes; // in the order of the controls, the last on top

    explicit CompositorBoxes(DisplayWindow& w)
        : DrawnBoxes(w)
    {
        all.push_back(this);
    }

    ~CompositorBoxes() override
    {
        all.erase(std::find(all.begin(), all.end(), this));
        // A program that ends closes its connection, and the compositor frees what it held.
        if (qGuiApp && !QCoreApplication::closingDown())
            detach();
    }

    QPlatformWindow* platformWindow() const
    {
        QWindow* handle = window.widget.windowHandle();
        return handle ? handle->handle() : nullptr;
    }

    // Asked of the platform's window: the toolkit's own flag lags behind a window hidden and
    // shown again, whose new surface is not configured yet.
    bool exposed() const
    {
        QPlatformWindow* pw = platformWindow();
        return pw && pw->isExposed();
    }

    // Reads where the toolkit puts things; whether any of it changed.
    bool measure(const Scene& scene)
    {
        QPlatformWindow* pw = platformWindow();
        const int s = std::max(1, int(std::lround(pw->devicePixelRatio())));
        flushedSize = pw->geometry().size();
        const bool changed = scene.ratio != ratio || s != scale || scene.surface != surface;
        ratio = scene.ratio;
        scale = s;
        surface = scene.surface;
        return changed;
    }

    // Whether the boxes can stand where the surface would paint them. A subsurface stands at
    // whole units of its parent: at a toolkit scale over a buffer scale other than 1 (the
    // toolkit's own factor on a scaled output), a box's device pixel may fall between two. And
    // the window's surface must start at the window's corner: where a decoration lies around the
    // window, drawn by the toolkit or by the compositor, the toolkit does not say which.
    bool placeable() const
    {
        const qreal units = ratio / scale;
        return (scale == 1 || std::abs(units - std::round(units)) < 1e-9)
            && window.widget.windowHandle()->flags().testFlag(Qt::FramelessWindowHint);
    }

    void attach(wl_surface* surface, const Scene& scene)
    {
        const WaylandConnection& c = *connection();
        parent = surface;
        wl_region* none = wl_compositor_create_region(c.compositor);
        for (const Piece& piece : scene.boxes) {
            Box b;
            b.id = piece.id;
            b.surface = wl_compositor_create_surface(c.compositor);
            // The pointer passes through to the window's surface.
            wl_surface_set_input_region(b.surface, none);
            // A new subsurface goes above its parent and the subsurfaces made before it.
            b.subsurface = wl_subcompositor_get_subsurface(c.subcompositor, b.surface, parent);
            boxes.push_back(b);
        }
        wl_region_destroy(none);
        placeAll(scene);
    }

    // The boxes go with the window's surface, which the toolkit destroys when it hides the window.
    void detach()
    {
        for (Box& b : boxes) {
            if (b.whole)
                b.whole->retire();
            if (b.partial)
                b.partial->retire();
            wl_subsurface_destroy(b.subsurface);
            wl_surface_destroy(b.surface);
        }
        boxes.clear();
        parent = nullptr;
        moved = false;
        if (const WaylandConnection* c = connection())
            wl_display_flush(c->display);
    }

    // The scene's boxes are the window's, in the order in which their subsurfaces were made.
    void placeAll(const Scene& scene)
    {
        for (size_t i = 0; i < boxes.size() && i < scene.boxes.size(); ++i) {
            boxes[i].position = QPoint(-1000000, -1000000); // set again
            place(boxes[i], scene.boxes[i]);
        }
    }

    // The box where its piece lies (nowhere where hidden).
    void place(Box& b, const Piece& piece)
    {
        const QRect& at = piece.device;
        const QRect visible = at & surface;
        if (visible.isEmpty()) {
            if (!b.part.isEmpty()) {
                wl_surface_attach(b.surface, nullptr, 0, 0);
                wl_surface_commit(b.surface);
                dropPartial(b);
                b.part = QRect();
                moved = true;
            }
            return;
        }
        if (!b.look.fits(piece, ratio)) {
            b.look = {at.size(), ratio, rendered(piece.look, at.size(), ratio, piece.logical)};
            if (b.whole)
                b.whole->retire();
            b.whole = nullptr;
            b.part = QRect();
        }
        if (const QRect part = visible.translated(-at.topLeft()); part != b.part) {
            Buffer* next = nullptr;
            if (part.size() == at.size()) {
                if (!b.whole)
                    b.whole = Buffer::make(b.look.made);
                next = b.whole;
            } else
                next = Buffer::make(b.look.made.copy(part));
            if (!next)
                return;
            wl_surface_set_buffer_scale(b.surface, scale);
            wl_surface_attach(b.surface, next->buffer, 0, 0);
            wl_surface_damage_buffer(b.surface, 0, 0, part.width(), part.height());
            wl_surface_commit(b.surface);
            next->busy = true;
            dropPartial(b);
            if (next != b.whole)
                b.partial = next;
            b.part = part;
            moved = true;
        }
        if (const QPoint position = visible.topLeft() / scale; position != b.position) {
            wl_subsurface_set_position(b.subsurface, position.x(), position.y());
            b.position = position;
            moved = true;
        }
    }

    static void dropPartial(Box& b)
    {
        if (b.partial)
            b.partial->retire();
        b.partial = nullptr;
    }

    void flushed() override
    {
        // Not before the compositor has configured the window's surface and the toolkit has put a
        // buffer on it: a commit without one after the configure is acknowledged unmaps the
        // window, and mutter then configures it anew at a size of its own (half drawn, no longer
        // maximised). The platform's window is exposed from its surface's first configure on, but
        // the toolkit draws it only when it handles the expose that follows, and an update may
        // come in between, under load, which paints nothing yet.
        if (!drawing() || !drawn || !window.widget.isVisible() || !exposed())
            return;
        dispatchWaylandEvents();
        const Scene scene = sceneOf(window);
        const bool changed = measure(scene);
        if (!placeable()) {
            detach();
            return giveBack();
        }
        if (!parent) {
            wl_surface* surface = surfaceOf(window.widget.windowHandle());
            if (!surface)
                return;
            attach(surface, scene);
        } else if (changed)
            placeAll(scene);
        send();
    }

    void boxMoved(const Piece& piece)
    {
        for (Box& b : boxes)
            if (b.id == piece.id)
                place(b, piece);
    }

    // The window's surface is committed with the boxes' new places, unless the toolkit is between
    // a new size asked by the compositor and its buffer of that size: the toolkit's next commit
    // takes them then.
    void send()
    {
        if (!moved || !parent || !exposed())
            return;
        if (QPlatformWindow* pw = platformWindow(); !pw || pw->geometry().size() != flushedSize)
            return;
        wl_surface_commit(parent);
        moved = false;
        const WaylandConnection& c = *connection();
        wl_display_flush(c.display);
        wl_display_dispatch_queue_pending(c.display, c.queue);
    }

    // The toolkit destroys the window's surface when it hides the window, and makes another when
    // it shows it again; the boxes are made again at its first flush. An expose is handled first,
    // which draws the window, then the boxes go on it.
    void seen(const QEvent& event) override
    {
        if (event.type() == QEvent::Hide) {
            drawn = false;
            if (parent)
                detach();
        }
        if (event.type() == QEvent::Expose && exposed())
            drawn = true;
    }
};

CompositorBoxes* boxesOf(const DisplayWindow& window)
{
    return DrawnBoxes::of<CompositorBoxes>(window);
}

} // namespace

std::unique_ptr<WindowData> compositorBoxes(DisplayWindow& window)
{
    if (!window.traits.hasBoxes || !connection())
        return nullptr;
    return std::make_unique<CompositorBoxes>(window);
}

void compositorBoxesShown(DisplayWindow& window)
{
    if (CompositorBoxes* boxes = boxesOf(window); boxes && window.widget.windowHandle()) {
        boxes->watch();
        // An expose delivered within the show itself, before the filter was there, has drawn the
        // window already: the toolkit marks a window exposed as it delivers the expose.
        boxes->drawn = window.widget.windowHandle()->isExposed() && boxes->exposed();
    }
}

void compositorBoxesFlushed(DisplayWindow& window)
{
    if (CompositorBoxes* boxes = boxesOf(window))
        boxes->flushed();
}

bool compositorDrawsBoxes(const DisplayWindow& window)
{
    const CompositorBoxes* boxes = boxesOf(window);
    return boxes && boxes->drawing();
}

void compositorBoxMoved(DisplayWindow& window, const Piece& box)
{
    boxesOf(window)->boxMoved(box);
}

void compositorBoxesSend()
{
    for (CompositorBoxes* boxes : all)
        boxes->send();
}

} // namespace forms::detail
