// Each display hook's default: the toolkit alone, what a window gets on any platform.

#include "display.h"

#include <QWidget>

namespace forms::detail {

void showUnminimised(QWidget& window)
{
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
}

void Display::frameWindow(DisplayWindow& window, Qt::WindowFlags flags)
{
    window.widget.setWindowFlags(flags);
}

void Display::bringForward(DisplayWindow& window)
{
    showUnminimised(window.widget);
    raise(window);
}

void Display::raise(DisplayWindow& window)
{
    window.widget.raise();
    window.widget.activateWindow();
}

QCursor Display::cursorFor(const QPixmap& rendition, QPoint hotspot, qreal)
{
    // The toolkit's own terms: a hotspot in logical pixels.
    return QCursor(rendition, hotspot.x(), hotspot.y());
}

} // namespace forms::detail
