#pragma once

// The pointer on screens that scale their pixels (pointer.cpp).

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <optional>

#include "runtime/src/display/display.h"

class QWidget;

namespace forms::detail {

// pointerAt is the pointer of an event at pos on the widget: its device pixel in the window, its
// place on the screen, unrounded, to tell real motion by, and its place on the widget in logical
// pixels, unrounded, which is the device position at the ratio; known is its device position
// where the display knows it. covers says whether the pixel lies on a rectangle.
struct Pointer {
    QPoint pixel;
    QPointF global;
    QPointF place;
};
Pointer pointerAt(const QWidget& widget, QPointF pos, QPointF globalPos, std::optional<DevicePosition> known = {});
bool covers(const QWidget& widget, const QRect& logical, QPoint pixel);

} // namespace forms::detail
