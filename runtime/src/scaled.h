#pragma once

// Twips, logical pixels and the device pixels of scaled screens (scaled.cpp).

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <cmath>
#include <optional>

#include "runtime/picture.h"
#include "runtime/src/display/display.h"
#include "runtime/src/platform/platform.h"
#include "runtime/types.h"

class QPainter;
class QWidget;

namespace forms::detail {

// Twips to logical pixels, the one place where the two meet.
inline int px(float twips)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

// The logical extent (width or height) to ask for a window whose client area spans a logical
// extent, so that its device size holds every device pixel the client area reaches; minimum is
// the window's least logical extent, which the toolkit gives the window manager, and steps how
// the window manager counts its size (the platform's sizeSteps()).
int windowExtent(int logical, qreal ratio, int minimum, SizeSteps steps);

// A logical rectangle on a widget lies on whole device pixels of its window: deviceRect gives
// them. pointerAt is the pointer of an event at pos on the widget: its device pixel in the
// window, its place on the screen, unrounded, to tell real motion by, and its place on the widget
// in logical pixels, unrounded, which is the device position at the ratio; covers says whether
// the pixel lies on a rectangle.
struct Pointer {
    QPoint pixel;
    QPointF global;
    QPointF place;
};
// A picture drawn at a logical place fills the device rectangle of its own size with its
// rendition; logicalBounds is the logical rectangle that covers a rectangle's device pixels.
QRect deviceRect(const QWidget& widget, const QRect& logical);
// The same for a widget of that ratio lying at offset (logical pixels) in its window.
QRect deviceRect(const QRect& logical, qreal ratio, QPoint offset);
// Device pixels of the window, as a logical rectangle of the widget (the same rectangle at a
// whole ratio).
QRectF logicalOfDevice(const QWidget& widget, const QRect& device);
// The widget's logical position pos in logical pixels of its window.
QPointF inWindow(const QWidget& widget, QPointF pos);
Pointer pointerAt(const QWidget& widget, QPointF pos, QPointF globalPos, std::optional<DevicePosition> known = {});
bool covers(const QWidget& widget, const QRect& logical, QPoint pixel);
void drawPicture(QPainter& painter, const QWidget& widget, QPoint at, Picture picture);
QRect logicalBounds(const QWidget& widget, const QRect& logical);

} // namespace forms::detail
