// The pointer on screens that scale their pixels: the device pixel it designates, which the
// pictures' catches are counted over.

#include "runtime/src/pointer.h"

#include <QWidget>
#include <cmath>

#include "runtime/src/pixels.h"

namespace forms::detail {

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

} // namespace forms::detail
