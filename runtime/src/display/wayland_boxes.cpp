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
// paints the window without its boxes. The looks and their order are those of boxes.cpp, whoever
// draws them.
//
// The runtime reaches the compositor on the toolkit's connection (display/wayland_connection.cpp).

#include <QGuiApplication>
#include <QImage>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <qpa/qplatformwindow.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>
#include <wayland-client.h>

#include "runtime/form.h"
#include "runtime/src/boxes.h"
#include "runtime/src/display/wayland_boxes.h"
#include "runtime/src/display/wayland_connection.h"
#include "runtime/src/form_window.h"
#include "runtime/src/scaled.h"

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
            std::memcpy(static_cast<char*>(memory) + size_t(y) * size_t(stride), image.constScanLine(y), size_t(stride));
        munmap(memory, bytes);
        wl_shm_pool* pool = wl_shm_create_pool(c.shm, fd, int32_t(bytes));
        close(fd);
        auto* b = new Buffer;
        b->buffer
            = wl_shm_pool_create_buffer(pool, 0, image.width(), image.height(), stride, WL_SHM_FORMAT_XRGB8888);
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

struct CompositorBoxes : WindowData, QObject {
    Window& window;
    // Whether the compositor draws them: until the window is found on a scale where it cannot.
    bool onCompositor = true;
    // The window's surface while it is shown, the boxes being its subsurfaces.
    wl_surface* parent = nullptr;
    // Positions that wait for a commit of the window's surface.
    bool moved = false;
    // Whether the toolkit has drawn the window since it was last shown: it has handled an expose
    // of the configured surface, and put a buffer on it.
    bool drawn = false;

    // Where the toolkit puts things, as of its last flush: the window's scale, the buffer's scale
    // (device pixels to one unit of the surface), the surface's logical offset in the window and
    // its device rectangle, the toolkit's decoration around the window in units of the surface,
    // and the window's size in those units, which the toolkit's last buffer has.
    qreal ratio = 0;
    int scale = 1;
    QPoint offset;
    QRect surface;
    QPoint margin;
    QSize flushedSize;

    struct Box {
        const PictureBox* control = nullptr;
        wl_surface* surface = nullptr;
        wl_subsurface* subsurface = nullptr;
        QImage look;
        qreal lookRatio = 0;
        Buffer* whole = nullptr; // the whole look, made when first shown whole
        Buffer* partial = nullptr; // a part of the look, attached once, where the box stands out
        QRect part; // the part of the look attached, empty when none is
        QPoint position;
    };
    std::vector<Box> boxes; // in the order of the controls, the last on top

    explicit CompositorBoxes(Window& w)
        : window(w)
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

    QPlatformWindow* platformWindow() const { return window.windowHandle() ? window.windowHandle()->handle() : nullptr; }

    // Asked of the platform's window: the toolkit's own flag lags behind a window hidden and
    // shown again, whose new surface is not configured yet.
    bool exposed() const
    {
        QPlatformWindow* pw = platformWindow();
        return pw && pw->isExposed();
    }

    // Reads where the toolkit puts things; whether any of it changed.
    bool measure()
    {
        QPlatformWindow* pw = platformWindow();
        const qreal r = window.surface->devicePixelRatioF();
        const int s = std::max(1, int(std::lround(pw->devicePixelRatio())));
        const QPoint o = window.surface->mapTo(&window, QPoint());
        const QRect d = deviceRect(window.surface->rect(), r, o);
        flushedSize = pw->geometry().size();
        const bool changed = r != ratio || s != scale || o != offset || d != surface;
        ratio = r;
        scale = s;
        offset = o;
        surface = d;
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
            && window.windowHandle()->flags().testFlag(Qt::FramelessWindowHint);
    }

    void attach(wl_surface* surface)
    {
        const WaylandConnection& c = *connection();
        parent = surface;
        wl_region* none = wl_compositor_create_region(c.compositor);
        for (const PictureBox* box : allBoxes(window.form)) {
            Box b;
            b.control = box;
            b.surface = wl_compositor_create_surface(c.compositor);
            // The pointer passes through to the window's surface.
            wl_surface_set_input_region(b.surface, none);
            // A new subsurface goes above its parent and the subsurfaces made before it.
            b.subsurface = wl_subcompositor_get_subsurface(c.subcompositor, b.surface, parent);
            boxes.push_back(b);
        }
        wl_region_destroy(none);
        placeAll();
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

    void placeAll()
    {
        for (Box& b : boxes) {
            b.position = QPoint(-1000000, -1000000); // set again
            place(b, shown(*b.control) ? surfaceRect(*b.control) : QRect());
        }
    }

    // The box at a logical rectangle of the surface (empty where hidden).
    void place(Box& b, const QRect& logical)
    {
        const QRect at = logical.isEmpty() ? QRect() : deviceRect(logical, ratio, offset);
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
        if (b.look.size() != at.size() || b.lookRatio != ratio) {
            b.look = rendered(lookOf(*b.control), at.size(), ratio, surfaceRect(*b.control).size());
            b.lookRatio = ratio;
            if (b.whole)
                b.whole->retire();
            b.whole = nullptr;
            b.part = QRect();
        }
        if (const QRect part = visible.translated(-at.topLeft()); part != b.part) {
            Buffer* next = nullptr;
            if (part.size() == at.size()) {
                if (!b.whole)
                    b.whole = Buffer::make(b.look);
                next = b.whole;
            } else
                next = Buffer::make(b.look.copy(part));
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

    void flushed()
    {
        // Not before the compositor has configured the window's surface and the toolkit has put a
        // buffer on it: a commit without one after the configure is acknowledged unmaps the
        // window, and mutter then configures it anew at a size of its own (half drawn, no longer
        // maximised). The platform's window is exposed from its surface's first configure on, but
        // the toolkit draws it only when it handles the expose that follows, and an update may
        // come in between, under load, which paints nothing yet.
        if (!onCompositor || !drawn || !window.isVisible() || !exposed())
            return;
        dispatchWaylandEvents();
        const bool changed = measure();
        if (!placeable()) {
            // The toolkit paints them, then.
            onCompositor = false;
            detach();
            toolkitPaintsBoxes(window.form);
            return;
        }
        if (!parent) {
            wl_surface* surface = surfaceOf(window.windowHandle());
            if (!surface)
                return;
            attach(surface);
        } else if (changed)
            placeAll();
        send();
    }

    void boxMoved(Control& box, const QRect& now)
    {
        for (Box& b : boxes)
            if (b.control == &box)
                place(b, now);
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
    // it shows it again; the boxes are made again at its first flush.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != static_cast<QObject*>(window.windowHandle()))
            return false;
        if (event->type() == QEvent::Hide) {
            drawn = false;
            if (parent)
                detach();
        }
        // The expose is handled first, which draws the window, then the boxes go on it.
        if (event->type() == QEvent::Expose && exposed())
            drawn = true;
        return onCompositor && boxesAfterExpose(window, watched, event);
    }
};

CompositorBoxes* boxesOf(const Window& window)
{
    return static_cast<CompositorBoxes*>(window.displayData.get());
}

} // namespace

std::unique_ptr<WindowData> compositorBoxes(Window& window)
{
    if (!hasBoxes(window.form) || !connection())
        return nullptr;
    return std::make_unique<CompositorBoxes>(window);
}

void compositorBoxesShown(Window& window)
{
    if (CompositorBoxes* boxes = boxesOf(window); boxes && window.windowHandle()) {
        window.windowHandle()->installEventFilter(boxes);
        // An expose delivered within the show itself, before the filter was there, has drawn the
        // window already: the toolkit marks a window exposed as it delivers the expose.
        boxes->drawn = window.windowHandle()->isExposed() && boxes->exposed();
    }
}

void compositorBoxesFlushed(Window& window)
{
    if (CompositorBoxes* boxes = boxesOf(window))
        boxes->flushed();
}

bool compositorDrawsBoxes(const Window& window)
{
    const CompositorBoxes* boxes = boxesOf(window);
    return boxes && boxes->onCompositor;
}

void compositorBoxMoved(Window& window, Control& box, const QRect& now)
{
    boxesOf(window)->boxMoved(box, now);
}

void compositorBoxesSend()
{
    for (CompositorBoxes* boxes : all)
        boxes->send();
}

} // namespace forms::detail
