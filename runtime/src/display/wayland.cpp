// Wayland. A window knows neither its place nor whether it was minimised, a program may bring
// its own window forward only where the compositor offers activation, and the toolkit's own
// decoration draws a minimise and a maximise button on every window, whatever it asks. The
// compositor draws the picture boxes (wayland_boxes.cpp).

#include <QTimer>
#include <QWidget>

#include "choose.h"
#include "titlebar.h"
#include "wayland_boxes.h"
#include "wayland_connection.h"
#include "wayland_decoration.h"

namespace forms::detail {

namespace {

// A window never learns that it was minimised; one mapped anew comes on top, and back if it was
// minimised, maximised where its layout says so.
void mapAgain(DisplayWindow& window)
{
    window.widget.hide();
    if (window.traits.opensMaximised)
        window.widget.showMaximized();
    else
        window.widget.show();
}

class Wayland : public Display {
public:
    // A window without a minimise or a maximise button gets the runtime's own title bar, since
    // the toolkit's decoration would draw both anyway; it gives way to a compositor that draws
    // its own title bar on the window all the same.
    void frameWindow(DisplayWindow& window, Qt::WindowFlags flags) override
    {
        if (window.traits.minimiseButton && window.traits.maximiseButton)
            return Display::frameWindow(window, flags);
        // The toolkit drops the frameless hint while any title bar hint is set.
        window.widget.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        QWidget& bar = addTitleBar(window.widget, window.traits);
        if (const WaylandConnection* c = waylandConnection(); c && c->decorations)
            followDecoration(window.widget, bar);
    }

    void bringForward(DisplayWindow& window) override
    {
        if (!compositorActivates())
            // This compositor lets no program bring its window forward.
            return mapAgain(window);
        // mutter grants an activation only for the serial of the press that began a click, where
        // the toolkit asks with the serial of the last input, the release, and then only marks the
        // window as wanting attention: the runtime asks with the press's where the toolkit gives
        // it. A minimised window comes back with the activation.
        showUnminimised(window.widget);
        if (!activateWithLastPress(window.widget.windowHandle()))
            Display::raise(window);
        // A compositor may still refuse it (the press was on a window that is gone, or too old):
        // a window that is still not active a moment later is mapped anew.
        constexpr int wait = 250; // ms; a granted activation comes within a few
        QTimer::singleShot(wait, &window.widget, [&window] {
            if (window.widget.isVisible() && !window.widget.isActiveWindow())
                mapAgain(window);
        });
    }

    bool hasAccessibilityBridge() const override { return true; }

    // The picture boxes, each a subsurface of the window's surface.
    void windowLoaded(DisplayWindow& window) override { window.kept = compositorBoxes(window); }
    void windowShown(DisplayWindow& window) override { compositorBoxesShown(window); }
    void windowFlushed(DisplayWindow& window) override { compositorBoxesFlushed(window); }
    bool drawsBoxes(const DisplayWindow& window) const override { return compositorDrawsBoxes(window); }
    void boxMoved(DisplayWindow& window, const Piece& box, const QRect&) override { compositorBoxMoved(window, box); }
    void changesApplied() override { compositorBoxesSend(); }
};

} // namespace

std::unique_ptr<Display> waylandDisplay()
{
    return std::make_unique<Wayland>();
}

} // namespace forms::detail
