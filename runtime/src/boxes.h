#pragma once

// The picture boxes of a window, whoever draws them (boxes.cpp): where a window's controls lie,
// the look of a box, the order in which labels, images and boxes lie over each other, and when
// the toolkit paints the boxes. The surface paints and hits in that order (surface.cpp),
// assistive technology reads it (accessible.cpp), and a display that draws the boxes itself
// (display/x11_boxes.cpp, display/wayland_boxes.cpp) puts their looks on the screen in it and
// leaves the rest to the toolkit here.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

#include "runtime/picture.h"

class QEvent;
class QObject;

namespace forms {
class Control;
class FormBase;
class Image;
class PictureBox;
} // namespace forms

namespace forms::detail {

struct Window;

// Whether a placed control is shown: its Visible as stored.
bool shown(const Control& control);
// A placed control's rectangle on its surface, in logical pixels.
QRect surfaceRect(const Control& control);
// Where an image's picture lies on the surface: from the image's corner, at the picture's own
// size, which the image's rectangle does not clip.
QRect pictureRect(const Image& image);

// What a box shows: its back colour, its picture from its top-left corner over it, and a border
// of one logical pixel where it has one. An image that a display draws is its picture over the
// surface's colour.
struct Look {
    QColor fill;
    Picture picture;
    std::optional<QColor> border;
};
Look lookOf(const PictureBox& box);
// The colour of the window's surface, under its controls.
QColor surfaceColour(const FormBase& form);
Look lookOf(const Image& image, const QColor& surfaceColour);
// A look as the surface paints it, in an image of its device size at the ratio: the picture's
// rendition one to one from its corner, the border around its logical size.
QImage rendered(const Look& look, QSize device, qreal ratio, QSize logical);

// The window's shown labels, images and picture boxes, bottom first: labels lie under images so
// that every picture stays whole, picture boxes above both, and within each kind a later control
// lies above an earlier one.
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
// Of them, the shown images and the shown boxes, bottom first.
std::vector<const Image*> shownImages(const FormBase& form);
std::vector<const PictureBox*> shownBoxes(const FormBase& form);
// Every box of a loaded window, shown or not, bottom first.
std::vector<const PictureBox*> allBoxes(const FormBase& form);

// Whether the form has picture boxes, which a display may draw; asked before they are built.
bool hasBoxes(const FormBase& form);

// A box drawn at `before` is now at `now` (logical rectangles on the surface, empty where hidden):
// the display moves it where it draws the window's boxes, else the surface repaints both places.
void boxMoved(Window& window, Control& box, const QRect& before, const QRect& now);

// A part of the surface that a box drawn by the display has just uncovered (logical pixels): if a
// control that only the toolkit draws lies there (a label, a button, or within a pixel of one),
// the toolkit is asked to repaint it, boxes after, and the answer is true; else the display draws
// it again itself, from the surface's colour and the looks of the images there.
bool toolkitRepaints(FormBase& form, const QRect& uncovered);

// A display that cannot draw the window's boxes after all leaves them to the toolkit, which
// paints them where they were last placed.
void toolkitPaintsBoxes(FormBase& form);

// A display's event filter on a window whose boxes it draws: an expose is answered from the
// toolkit's backing store, which holds no box, so the window's own handling runs first, then the
// display puts the boxes back (Display::windowFlushed). Whether the event was such an expose.
bool boxesAfterExpose(Window& window, QObject* watched, QEvent* event);

} // namespace forms::detail
