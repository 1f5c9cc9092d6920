// Each display hook's default: the toolkit alone, what a window gets on any platform.

#include <QWindow>

#include "runtime/form.h"
#include "runtime/src/display/display.h"
#include "runtime/src/form_window.h"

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

QCursor Display::cursorFor(const QPixmap& rendition, QPoint hotspot, qreal)
{
    // The toolkit's own terms: a hotspot in logical pixels.
    return QCursor(rendition, hotspot.x(), hotspot.y());
}

} // namespace forms::detail
