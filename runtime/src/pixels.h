#pragma once

// Twips, logical pixels and the device pixels of scaled screens (pixels.cpp).

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <cmath>

#include "runtime/types.h"

class QWidget;

namespace forms::detail {

// Twips to logical pixels, the one place where the two meet.
inline int px(float twips)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

// A logical rectangle on a widget lies on whole device pixels of its window: deviceRect gives
// them. A picture drawn at a logical place fills the device rectangle of its own size with its
// rendition; logicalBounds is the logical rectangle that covers a rectangle's device pixels.
QRect deviceRect(const QWidget& widget, const QRect& logical);
// The same for a widget of that ratio lying at offset (logical pixels) in its window.
QRect deviceRect(const QRect& logical, qreal ratio, QPoint offset);
// Device pixels of the window, as a logical rectangle of the widget (the same rectangle at a
// whole ratio).
QRectF logicalOfDevice(const QWidget& widget, const QRect& device);
QRect logicalBounds(const QWidget& widget, const QRect& logical);
// Where the widget lies in its window, in logical pixels; the widget's logical position pos in
// logical pixels of its window.
QPoint offsetInWindow(const QWidget& widget);
QPointF inWindow(const QWidget& widget, QPointF pos);

} // namespace forms::detail
