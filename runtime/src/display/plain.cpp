// The toolkit alone: what a window gets on any platform, and the default of every display.

#include <QWindow>

#include "runtime/form.h"
#include "runtime/src/display/displays.h"
#include "runtime/src/surface.h"
#include "runtime/src/window.h"

namespace forms::detail {

void Display::frameWindow(Window& window, Qt::WindowFlags flags)
{
    window.setWindowFlags(flags);
}

void Display::bringForward(Window& window)
{
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    raise(window);
}

void Display::raise(Window& window)
{
    window.raise();
    window.activateWindow();
}

void Display::boxMoved(Window& window, Control&, const QRect& before, const QRect& now)
{
    updateSurface(window.form, before);
    updateSurface(window.form, now);
}

QCursor Display::cursorFor(const QPixmap& rendition, QPoint hotspot, qreal)
{
    // The toolkit's own terms: a hotspot in logical pixels.
    return QCursor(rendition, hotspot.x(), hotspot.y());
}

namespace {

class Plain : public Display {
public:
    explicit Plain(PlainTraits traits)
        : traits_(traits)
    {
    }

    void raise(Window& window) override
    {
        if (traits_.stacking)
            Display::raise(window);
    }

    bool hasAccessibilityBridge() const override { return traits_.accessibilityBridge; }

private:
    const PlainTraits traits_;
};

} // namespace

std::unique_ptr<Display> plainDisplay(PlainTraits traits)
{
    return std::make_unique<Plain>(traits);
}

} // namespace forms::detail
