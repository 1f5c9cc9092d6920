#include "runtime/src/pixels.h"

#include <QWidget>
#include <cmath>

// Pictures on screens that scale their pixels. Places stay in logical pixels; a picture's
// rectangle has each edge on the device pixel nearest to it (the next one where it falls half
// way, as Qt rounds), and its rendition fills it from its top-left corner. Its catches are
// counted over exactly these device pixels, so that the pointer meets a picture where the
// player sees it.

namespace forms::detail {

QPoint offsetInWindow(const QWidget& widget)
{
    return widget.window() == &widget ? QPoint() : widget.mapTo(widget.window(), QPoint());
}

QRect deviceRect(const QWidget& widget, const QRect& logical)
{
    return deviceRect(logical, widget.devicePixelRatioF(), offsetInWindow(widget));
}

QRect deviceRect(const QRect& logical, qreal ratio, QPoint offset)
{
    // Each edge on its nearest device pixel, as Qt places and clips a child widget.
    const auto edge = [ratio](int v) { return qRound(v * ratio); };
    const int left = logical.left() + offset.x(), top = logical.top() + offset.y();
    return QRect(
        QPoint(edge(left), edge(top)), QPoint(edge(left + logical.width()) - 1, edge(top + logical.height()) - 1));
}

QRectF logicalOfDevice(const QWidget& widget, const QRect& device)
{
    const qreal ratio = widget.devicePixelRatioF();
    const QPointF offset = widget.mapTo(widget.window(), QPoint());
    return QRectF(QPointF(device.topLeft()) / ratio - offset, QSizeF(device.size()) / ratio);
}

QPointF inWindow(const QWidget& widget, QPointF pos)
{
    return pos + QPointF(offsetInWindow(widget));
}

QRect logicalBounds(const QWidget& widget, const QRect& logical)
{
    const qreal ratio = widget.devicePixelRatioF();
    if (ratio == 1)
        return logical;
    const QRectF device = deviceRect(widget, logical);
    const QPointF offset = offsetInWindow(widget);
    return QRectF(device.topLeft() / ratio - offset, device.size() / ratio).toAlignedRect();
}

} // namespace forms::detail
