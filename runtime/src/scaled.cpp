#include "runtime/src/scaled.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "runtime/src/resources.h"

// Pictures on screens that scale their pixels. Places stay in logical pixels; a picture's
// rectangle has each edge on the device pixel nearest to it (the next one where it falls half
// way, as Qt rounds), and its rendition fills it from its top-left corner. Its catches are
// counted over exactly these device pixels, so that the pointer meets a picture where the
// player sees it.

namespace forms::detail {

namespace {

QPoint offsetInWindow(const QWidget& widget)
{
    return widget.window() == &widget ? QPoint() : widget.mapTo(widget.window(), QPoint());
}

} // namespace

int windowExtent(int logical, qreal ratio, int minimum, SizeSteps steps)
{
    // The toolkit rounds a window's logical size to device pixels; on a scaled screen it also
    // gives the window a size increment of the ratio rounded (2 device pixels at 1.5), and a
    // window manager that honours it gives the window the largest size of a base and whole steps
    // that does not pass the size asked. Asked for the client extent itself, the window would
    // lose its last device rows or columns. The base is the base size that the toolkit gives
    // (0), or, where it gives none, the minimum size that it gives, as ICCCM has it (openbox:
    // a window asked 634 device pixels high at 1.75, over a minimum of 33, the menu bar, is
    // given 633); a window manager that counts from 0 all the same must find its pixels too.
    const int step = std::max(1, qRound(ratio));
    const int need = int(std::ceil(logical * ratio - 1e-6));
    const int minimumDevice = qRound(minimum * ratio);
    const auto given = [step](int device, int base) { return base + std::max(0, device - base) / step * step; };
    const auto holds = [&](int extent) {
        const int device = qRound(extent * ratio);
        return given(device, 0) >= need && (steps == SizeSteps::fromZero || given(device, minimumDevice) >= need);
    };
    int extent = logical;
    while (!holds(extent))
        ++extent;
    return extent;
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

Pointer pointerAt(const QWidget& widget, QPointF pos, QPointF globalPos, std::optional<DevicePosition> known)
{
    const qreal ratio = widget.devicePixelRatioF();
    if (ratio == 1) {
        // A position between pixels lies on the pixel it floors to, as the pictures are drawn.
        const QPoint pixel(int(std::floor(pos.x())), int(std::floor(pos.y())));
        return {pixel + offsetInWindow(widget), globalPos, pos};
    }
    // The device position that the display knows, where the toolkit rounds it away.
    if (known) {
        const QPoint pixel(int(std::floor(known->device.x())), int(std::floor(known->device.y())));
        return {pixel, known->global, known->device / ratio - QPointF(offsetInWindow(widget))};
    }
    // Elsewhere the position is taken as the platform gives it, unrounded (as Wayland does). The
    // place on the screen is counted from the pixel too, for a platform that rounds it.
    const QPointF device = inWindow(widget, pos) * ratio;
    const QPoint pixel(int(std::floor(device.x() + 1e-6)), int(std::floor(device.y() + 1e-6)));
    return {pixel, QPointF(pixel) + QPointF(widget.window()->geometry().topLeft()) * ratio, pos};
}

bool covers(const QWidget& widget, const QRect& logical, QPoint pixel)
{
    if (widget.devicePixelRatioF() == 1)
        return logical.translated(offsetInWindow(widget)).contains(pixel);
    return deviceRect(widget, logical).contains(pixel);
}

void drawPicture(QPainter& painter, const QWidget& widget, QPoint at, Picture picture)
{
    const qreal ratio = widget.devicePixelRatioF();
    if (ratio == 1) {
        painter.drawPixmap(at, pixmap(picture));
        return;
    }
    // The logical place whose device pixel is the rectangle's corner: drawn there, the rendition
    // falls on whole device pixels, one to one, whatever the ratio. Rounded up, it may be a
    // device pixel wider or taller than the rectangle, which leaves out its last column or row.
    const QRect device = deviceRect(widget, pictureRect(at, picture));
    const QPointF corner = QPointF(device.topLeft()) / ratio - QPointF(offsetInWindow(widget));
    painter.drawPixmap(QRectF(corner, QSizeF(device.size()) / ratio), pixmap(picture, ratio),
        QRectF(QPointF(0, 0), QSizeF(device.size())));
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
