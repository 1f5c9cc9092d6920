#pragma once

// Filling and drawing piece by piece what a repaint asks for (drawing.cpp).

#include <QPoint>

#include "runtime/picture.h"

class QColor;
class QPainter;
class QRegion;
class QWidget;

namespace forms::detail {

// Fills the region, and draws the parts of a picture placed at `at` on the widget that lie in the
// region.
void fillRegion(QPainter& painter, const QWidget& widget, const QRegion& region, const QColor& colour);
// A picture drawn at a logical place on the widget, its rendition one to one on the device pixels
// of its rectangle.
void drawPicture(QPainter& painter, const QWidget& widget, QPoint at, Picture picture);
void drawPictureIn(QPainter& painter, const QWidget& widget, QPoint at, Picture picture, const QRegion& region);

} // namespace forms::detail
