#pragma once

// A window's client area, which draws the labels, the images and (unless the display does) the
// picture boxes, and sends pointer motion to the topmost one under the pointer (surface.cpp).

#include <QRect>

class QWidget;

namespace forms {
class Control;
class FormBase;
} // namespace forms

namespace forms::detail {

// The surface of a window of that form, a child of parent.
QWidget* makeSurface(FormBase& form, QWidget* parent);

// Whether a placed control is shown: its Visible as stored.
bool shown(const Control& control);
// A placed control's rectangle on its surface, in logical pixels.
QRect surfaceRect(const Control& control);

// Asks the form's surface to repaint a rectangle.
void updateSurface(FormBase& form, const QRect& rect);
// Whether the surfaces were asked to repaint since the last call.
bool takeRepaintsAsked();

} // namespace forms::detail
