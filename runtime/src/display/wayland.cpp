// Wayland. A window knows neither its place nor whether it was minimised, a program may bring
// its own window forward only where the compositor offers activation, and the toolkit's own
// decoration draws a minimise and a maximise button on every window, whatever it asks. The
// compositor draws the picture boxes (display/wayland_boxes.cpp).

#include <QTimer>

#include "runtime/form.h"
#include "runtime/src/display/choose.h"
#include "runtime/src/display/titlebar.h"
#include "runtime/src/display/wayland_boxes.h"
#include "runtime/src/display/wayland_connection.h"
#include "runtime/src/display/wayland_decoration.h"
#include "runtime/src/form_window.h"

namespace forms::detail {

namespace {

// A window never learns that it was minimised; one mapped anew comes on top, and back if it was
// minimised, maximised where its layout says so.
void mapAgain(Window& window)
{
    window.hide();
    if (window.form.layout.windowState == 2)
        window.showMaximized();
    else
        window.show();
}

class Wayland : public Display {
public:
    // A window without a minimise or a maximise button gets the runtime's own title bar, since
    // the toolkit's decoration would draw both anyway; it gives way to a compositor that draws
    // its own title bar on the window all the same.
    void frameWindow(Window& window, Qt::WindowFlags flags) override
    {
        const FormLayout& layout = window.form.layout;
        if (layout.minButton && layout.maxButton)
            return Display::frameWindow(window, flags);
        // The toolkit drops the frameless hint while any title bar hint is set.
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        QWidget& bar = addTitleBar(window, layout);
        if (const WaylandConnection* c = waylandConnection(); c && c->decorations)
            followDecoration(window, bar);
    }

    void bringForward(Window& window) override
    {
        if (!compositorActivates())
            // This compositor lets no program bring its window forward.
            return mapAgain(window);
        // mutter grants an activation only for the serial of the press that began a click, where
        // the toolkit asks with the serial of the last input, the release, and then only marks the
        // window as wanting attention: the runtime asks with the press's where the toolkit gives
        // it. A minimised window comes back with the activation.
        if (window.isMinimized())
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        if (!activateWithLastPress(window.windowHandle()))
            Display::raise(window);
        // A compositor may still refuse it (the press was on a window that is gone, or too old):
        // a window that is still not active a moment later is mapped anew.
        constexpr int wait = 250; // ms; a granted activation comes within a few
        QTimer::singleShot(wait, &window, [&window] {
            if (window.isVisible() && !window.isActiveWindow())
                mapAgain(window);
        });
    }

    bool hasAccessibilityBridge() const override { return true; }

    // The picture boxes, each a subsurface of the window's surface.
    void windowLoaded(Window& window) override { window.displayData = compositorBoxes(window); }
    void windowShown(Window& window) override { compositorBoxesShown(window); }
    void windowFlushed(Window& window) override { compositorBoxesFlushed(window); }
    bool drawsBoxes(const Window& window) const override { return compositorDrawsBoxes(window); }
    void boxMoved(Window& window, Control& box, const QRect&, const QRect& now) override
    {
        compositorBoxMoved(window, box, now);
    }
    void changesApplied() override { compositorBoxesSend(); }
};

} // namespace

std::unique_ptr<Display> waylandDisplay()
{
    return std::make_unique<Wayland>();
}

} // namespace forms::detail
