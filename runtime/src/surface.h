#pragma once

// A window's client area, which draws the labels, the images and (unless the display does) the
// picture boxes, and sends pointer motion to the topmost one under the pointer (surface.cpp).
// Where each control lies, and in what order, is places.h's.

#include <QRect>

class QWidget;

namespace forms {
class FormBase;
}

namespace forms::detail {

// The surface of a window of that form, a child of parent.
QWidget* makeSurface(FormBase& form, QWidget* parent);

// Asks the form's surface to repaint a rectangle.
void updateSurface(FormBase& form, const QRect& rect);
// Whether the surfaces were asked to repaint since the last call.
bool takeRepaintsAsked();

} // namespace forms::detail
