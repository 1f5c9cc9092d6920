/*
 * Answers, from the controls' stored layout values, where a window's labels, images and picture
 * boxes lie, what a box shows and how they stack, and sends repaints either to the display, where
 * it draws the boxes, or to the toolkit's surface. The lists built here walk form.controls() in
 * its order. All but hasBoxes keep only controls with a native part, so they serve a loaded
 * window. boxMoved, toolkitRepaints and toolkitPaintsBoxes choose who paints. boxesAfterExpose
 * lets the window handle an expose before the display redraws its boxes.
 */
#include "runtime/src/boxes.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>

#include "runtime/form.h"
#include "runtime/src/display/display.h"
#include "runtime/src/form_window.h"
#include "runtime/src/native.h"
#include "runtime/src/resources.h"
#include "runtime/src/scaled.h"
#include "runtime/src/surface.h"

// The picture boxes' rules, the same whoever draws them: the toolkit on the window's surface, the
// X server or the compositor.

namespace forms::detail {

bool shown(const Control& c)
{
    return static_cast<const PlacedControl&>(c).Visible.stored();
}

QRect surfaceRect(const Control& c)
{
    const auto& placed = static_cast<const PlacedControl&>(c);
    // px turns each stored value into logical pixels, and the layout's rectangle stands unless an
    // auto-sized box replaces its size below, keeping its corner.
    QRect r(px(placed.Left.stored()), px(placed.Top.stored()), px(placed.Width.stored()), px(placed.Height.stored()));
    // A picture box that sizes itself takes the size of its picture.
    if (c.kind() == Control::Kind::pictureBox) {
        const auto& box = static_cast<const PictureBox&>(c);
        // A box with no picture, or a null pixmap, keeps its layout size; the picture's
        // device-independent size is used, so a 2x rendition still counts at its logical size.
        if (box.autoSize) {
            const QPixmap& picture = pixmap(box.picture);
            if (!picture.isNull())
                r.setSize(picture.deviceIndependentSize().toSize());
        }
    }
    return r;
}

QRect pictureRect(const Image& image)
{
    // Only the image's corner is taken: its own width and height play no part.
    return QRect(surfaceRect(image).topLeft(), pixmap(image.picture).deviceIndependentSize().toSize());
}

Look lookOf(const PictureBox& box)
{
    Look look{resolve(box.backColor), box.picture, {}};
    // Any nonzero borderStyle gives a border, always in the window text colour.
    if (box.borderStyle != 0)
        look.border = resolve(colour::windowText);
    return look;
}

QColor surfaceColour(const FormBase& form)
{
    return resolve(form.layout.backColor);
}

Look lookOf(const Image& image, const QColor& surfaceColour)
{
    return {surfaceColour, image.picture, {}};
}

QImage rendered(const Look& look, QSize device, qreal ratio, QSize logical)
{
    // The fill covers the whole image, so any pixel the picture leaves shows the back colour.
    QImage image(device, QImage::Format_RGB32);
    image.fill(look.fill);
    QPainter p(&image);
    // At ratio 1 the plain pixmap is used, otherwise one rendered for that ratio.
    const QPixmap& drawn = ratio == 1 ? pixmap(look.picture) : pixmap(look.picture, ratio);
    // The rendition one to one from its corner, as the surface draws it.
    p.drawPixmap(QRectF(QPointF(0, 0), QSizeF(device)), drawn, QRectF(QPointF(0, 0), QSizeF(device)));
    if (look.border) {
        // After scaling, the border is drawn in logical units; the -1 adjustment keeps its right
        // and bottom edges inside, so a 32x32 box gets a square from 0 to 31.
        p.scale(ratio, ratio);
        p.setPen(*look.border);
        p.drawRect(QRect(QPoint(0, 0), logical).adjusted(0, 0, -1, -1));
    }
    return image;
}

std::vector<Control*> stacked(const FormBase& form)
{
    std::vector<Control*> order;
    // Kind is the outer loop, so all labels come before any image and images before boxes, while
    // within a kind the controls keep their form order.
    for (Control::Kind kind : {Control::Kind::label, Control::Kind::image, Control::Kind::pictureBox})
        for (Control* c : form.controls())
            if (c->kind() == kind && c->native() && shown(*c))
                order.push_back(c);
    return order;
}

std::vector<const Image*> shownImages(const FormBase& form)
{
    std::vector<const Image*> images;
    for (Control* c : form.controls())
        if (c->kind() == Control::Kind::image && c->native() && shown(*c))
            images.push_back(static_cast<const Image*>(c));
    return images;
}

std::vector<const PictureBox*> shownBoxes(const FormBase& form)
{
    std::vector<const PictureBox*> boxes;
    for (const PictureBox* box : allBoxes(form))
        if (shown(*box))
            boxes.push_back(box);
    return boxes;
}

std::vector<const PictureBox*> allBoxes(const FormBase& form)
{
    std::vector<const PictureBox*> boxes;
    for (Control* c : form.controls())
        if (c->kind() == Control::Kind::pictureBox && c->native())
            boxes.push_back(static_cast<const PictureBox*>(c));
    return boxes;
}

bool hasBoxes(const FormBase& form)
{
    const auto& all = form.controls();
    return std::any_of(all.begin(), all.end(), [](Control* c) { return c->kind() == Control::Kind::pictureBox; });
}

void boxMoved(Window& window, Control& box, const QRect& before, const QRect& now)
{
    if (display().drawsBoxes(window))
        return display().boxMoved(window, box, before, now);
    updateSurface(window.form, before);
    updateSurface(window.form, now);
}

bool toolkitRepaints(FormBase& form, const QRect& uncovered)
{
    for (Control* c : form.controls()) {
        const auto kind = c->kind();
        // Only labels and buttons count here, and the one-pixel margin also catches a control
        // whose edge lies just outside the uncovered part.
        if ((kind == Control::Kind::label || kind == Control::Kind::button) && shown(*c)
            && surfaceRect(*c).adjusted(-1, -1, 1, 1).intersects(uncovered)) {
            // The first control found is enough: the whole uncovered part goes to the toolkit at
            // once.
            updateSurface(form, uncovered);
            return true;
        }
    }
    return false;
}

void toolkitPaintsBoxes(FormBase& form)
{
    // Every box, hidden ones too, is repainted at native()->painted, where it was last painted.
    for (const PictureBox* box : allBoxes(form))
        updateSurface(form, box->native()->painted);
}

bool boxesAfterExpose(Window& window, QObject* watched, QEvent* event)
{
    if (watched != static_cast<QObject*>(window.windowHandle()) || event->type() != QEvent::Expose)
        return false;
    // The window handles the expose before the display is told; returning true keeps the event
    // from being delivered a second time.
    watched->event(event);
    display().windowFlushed(window);
    return true;
}

} // namespace forms::detail
