#pragma once

// Where a window's controls lie on its surface, and in what order, whoever draws them
// (places.cpp): the surface paints and hits in that order (surface.cpp), assistive technology
// reads it (accessible.cpp), and a display that draws the picture boxes itself is given them, with
// their looks, as a scene (display/display.h).

#include <QRect>
#include <vector>

#include "runtime/src/display/display.h"

namespace forms {
class Control;
class FormBase;
class PictureBox;
} // namespace forms

namespace forms::detail {

struct Window;

// Whether a placed control is shown: its Visible as stored.
bool shown(const Control& control);
// A placed control's rectangle on its surface, in logical pixels.
QRect surfaceRect(const Control& control);

// What a box shows on a screen of that ratio.
Look lookOf(const PictureBox& box, qreal ratio);
// The colour of the window's surface, under its controls.
QColor surfaceColour(const FormBase& form);

// The window's shown labels, images, picture boxes and buttons, bottom first: labels lie under
// images so that every picture stays whole, picture boxes and buttons above both, and a later
// control lies above an earlier one of its kind, and of a box and a button the later one lies
// above.
std::vector<Control*> stacked(const FormBase& form);
// The topmost of them for which `under` holds, if any.
template <class Under> Control* topmost(const FormBase& form, Under under)
{
    Control* top = nullptr;
    for (Control* c : stacked(form))
        if (under(*c))
            top = c;
    return top;
}

// Whether the form has picture boxes, which a display may draw; asked before they are built.
bool hasBoxes(const FormBase& form);

// A box drawn at `before` is now at `now` (logical rectangles on the surface, empty where hidden):
// the display moves it where it draws the window's boxes, else the surface repaints both places.
void boxMoved(Window& window, Control& box, const QRect& before, const QRect& now);

} // namespace forms::detail
