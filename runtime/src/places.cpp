/*
 * Places a form's controls on its window's surface and hands them to whoever draws them.
 * surfaceRect turns a control's stored twips into logical pixels, and stacked orders the shown
 * controls for painting and hit tests. pieceOf packs a box or an image, with its device rectangle
 * and look, for a display. boxMoved, sceneOf, toolkitRepaints and toolkitPaintsBoxes join display
 * and surface: a display that draws boxes gets pieces, and otherwise the regions concerned go to
 * updateSurface.
 */
#include "runtime/src/places.h"

#include <QWidget>
#include <algorithm>

#include "runtime/form.h"
#include "runtime/src/form_window.h"
#include "runtime/src/native.h"
#include "runtime/src/pixels.h"
#include "runtime/src/resources.h"
#include "runtime/src/surface.h"

namespace forms::detail {

namespace {

bool kindOf(const Control& c, std::initializer_list<Control::Kind> kinds)
{
    return std::find(kinds.begin(), kinds.end(), c.kind()) != kinds.end();
}

// A box or an image as a display is given it.
Piece pieceOf(const QWidget& surface, const PictureBox& box, qreal ratio)
{
    // A hidden box still yields a piece, with an empty device rectangle, so the display keeps
    // account of it.
    const QRect r = surfaceRect(box);
    return {&box, shown(box) ? deviceRect(surface, r) : QRect(), r.size(), lookOf(box, ratio)};
}

Piece pieceOf(const QWidget& surface, const Image& image, const QColor& colour, qreal ratio)
{
    // Only the stored top-left corner is used; pictureRect sizes the rectangle from the picture,
    // and the surface colour fills behind it.
    const QRect r = pictureRect(surfaceRect(image).topLeft(), image.picture);
    return {&image, deviceRect(surface, r), r.size(), {colour, pixmap(image.picture, ratio), {}}};
}

} // namespace

bool shown(const Control& c)
{
    return static_cast<const PlacedControl&>(c).Visible.stored();
}

QRect surfaceRect(const Control& c)
{
    const auto& placed = static_cast<const PlacedControl&>(c);
    QRect r(px(placed.Left.stored()), px(placed.Top.stored()), px(placed.Width.stored()), px(placed.Height.stored()));
    // A picture box that sizes itself takes the size of its picture.
    if (c.kind() == Control::Kind::pictureBox) {
        const auto& box = static_cast<const PictureBox&>(c);
        // With autoSize on but a null pixmap, the stored size stays.
        if (box.autoSize) {
            const QPixmap& picture = pixmap(box.picture);
            if (!picture.isNull())
                r.setSize(picture.deviceIndependentSize().toSize());
        }
    }
    return r;
}

Look lookOf(const PictureBox& box, qreal ratio)
{
    Look look{resolve(box.backColor), pixmap(box.picture, ratio), {}};
    if (box.borderStyle != 0)
        look.border = resolve(colour::windowText);
    return look;
}

QColor surfaceColour(const FormBase& form)
{
    return resolve(form.layout.backColor);
}

std::vector<Control*> stacked(const FormBase& form)
{
    using K = Control::Kind;
    std::vector<Control*> order;
    // Three passes over the controls in form order, one per layer, so a later control lands above
    // an earlier one; boxes and buttons share the last pass. With a button B, a label L and a box
    // X in that order, the result is L, B, X.
    for (auto kinds : {std::initializer_list<K>{K::label}, {K::image}, {K::pictureBox, K::button}})
        for (Control* c : form.controls())
            if (kindOf(*c, kinds) && c->native() && shown(*c))
                order.push_back(c);
    return order;
}

bool hasBoxes(const FormBase& form)
{
    const auto& all = form.controls();
    return std::any_of(all.begin(), all.end(), [](Control* c) { return c->kind() == Control::Kind::pictureBox; });
}

void boxMoved(Window& window, Control& box, const QRect& before, const QRect& now)
{
    // Returning here keeps the surface from repainting what the display draws.
    if (display().drawsBoxes(window)) {
        const QWidget& surface = *window.surface;
        const qreal ratio = surface.devicePixelRatioF();
        // Where it is now is where the piece lies, as stored.
        const QRect was = before.isEmpty() ? QRect() : deviceRect(surface, before);
        return display().boxMoved(window, pieceOf(surface, static_cast<const PictureBox&>(box), ratio), was);
    }
    updateSurface(window.form, before);
    updateSurface(window.form, now);
}

// What a display asks of the runtime.

Scene sceneOf(const DisplayWindow& displayed)
{
    const Window& window = Window::of(displayed);
    const QWidget& surface = *window.surface;
    Scene scene;
    scene.ratio = surface.devicePixelRatioF();
    scene.surface = deviceRect(surface, surface.rect());
    scene.colour = surfaceColour(window.form);
    for (Control* c : window.form.controls()) {
        if (!c->native())
            continue;
        // Images join the scene only while shown; every box with a native side joins, a hidden one
        // with an empty device rectangle.
        if (c->kind() == Control::Kind::image && shown(*c))
            scene.images.push_back(pieceOf(surface, static_cast<const Image&>(*c), scene.colour, scene.ratio));
        else if (c->kind() == Control::Kind::pictureBox)
            scene.boxes.push_back(pieceOf(surface, static_cast<const PictureBox&>(*c), scene.ratio));
    }
    return scene;
}

bool toolkitRepaints(DisplayWindow& displayed, const QRect& uncovered)
{
    Window& window = Window::of(displayed);
    const QRect logical = logicalOfDevice(*window.surface, uncovered).toAlignedRect();
    for (Control* c : window.form.controls()) {
        // Grown by one logical pixel on each side, a label's or button's rectangle also meets an
        // uncovered area it only touches through rounding; the first such control sends the whole
        // area to the surface.
        if (kindOf(*c, {Control::Kind::label, Control::Kind::button}) && shown(*c)
            && surfaceRect(*c).adjusted(-1, -1, 1, 1).intersects(logical)) {
            updateSurface(window.form, logical);
            return true;
        }
    }
    return false;
}

void toolkitPaintsBoxes(DisplayWindow& displayed)
{
    Window& window = Window::of(displayed);
    // Each box's rectangle as last painted is repainted by the surface.
    for (Control* c : window.form.controls())
        if (c->kind() == Control::Kind::pictureBox && c->native())
            updateSurface(window.form, c->native()->painted);
}

} // namespace forms::detail
