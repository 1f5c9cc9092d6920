#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "runtime/form.h"
#include "runtime/src/dispatch.h"
#include "runtime/src/display/display.h"
#include "runtime/src/drawing.h"
#include "runtime/src/form_window.h"
#include "runtime/src/native.h"
#include "runtime/src/pixels.h"
#include "runtime/src/places.h"
#include "runtime/src/pointer.h"
#include "runtime/src/resources.h"
#include "runtime/src/surface.h"
#include "runtime/src/text.h"

// A window's client area: it draws the background, the labels and the images, and the picture
// boxes unless the display draws them, and sends pointer motion to the topmost shown control
// under the pointer, in the order and with the boxes' looks of places.cpp.

namespace forms::detail {

namespace {

bool repaintsAsked = false;

// Pointer motion: true for a real movement, false for an event at the very place of the last
// one (a control moving under a resting pointer).
bool realMotion(const QPointF& globalPos)
{
    // In device pixels on a scaled screen (pointerAt): two neighbouring ones can round to one
    // logical pixel, and a move between them is a real move.
    static QPointF last(-1000000, -1000000);
    if (globalPos == last)
        return false;
    last = globalPos;
    return true;
}

// The pointer as a standard mouse reports it, 125 times a second: at most one motion for a
// control per 8 ms of the events' own time. A gaming mouse reports 1000 times a second, and every
// motion it reports is read (the toolkit merges none), so a sweep across a ball would cost it
// eight times the points; a stall would make every motion queued over a ball cost one at once.
// Each control keeps its own window: a move onto the target and on onto a ball within 8 ms counts
// on both, and a motion that counts is judged at its own place.
class Pace {
public:
    bool counts(const Control& control, quint64 time)
    {
        // Time 0 is an event that no device timed (made by the program or a test): there is
        // nothing to pace it by, and it counts.
        if (time == 0)
            return true;
        const auto [last, first] = lastCounted_.try_emplace(&control, time);
        if (first)
            return true;
        // A time before the last one counted is a clock that started again (the X server's
        // wraps after 49 days): it starts a new window, where one kept from the old clock would
        // leave the control deaf until the new clock caught up.
        if (time < last->second || time - last->second >= interval) {
            last->second = time;
            return true;
        }
        return false;
    }

private:
    static constexpr quint64 interval = 8; // ms, a standard mouse's report
    std::unordered_map<const Control*, quint64> lastCounted_;
};

int buttons(Qt::MouseButtons b)
{
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int shift(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// A picture box as the surface paints it: its look over its device pixels, as a display would put
// it there.
void paintBox(QPainter& painter, const QWidget& surface, const PictureBox& box)
{
    const qreal ratio = surface.devicePixelRatioF();
    const QRect r = surfaceRect(box);
    const QRect device = deviceRect(surface, r);
    painter.drawImage(logicalOfDevice(surface, device), rendered(lookOf(box, ratio), device.size(), ratio, r.size()));
}

class Surface : public QWidget {
public:
    Surface(FormBase& form, QWidget* parent)
        : QWidget(parent)
        , form_(form)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The topmost shown control under the pointer at a device pixel of the window, of those
    // that `kinds` takes, where the surface has it: a button is a widget of its own, which takes
    // the pointer itself.
    template <class Kinds> Control* topmostAt(const QPoint& pixel, Kinds kinds) const
    {
        Control* top
            = topmost(form_, [&](const Control& c) { return kinds(c) && covers(*this, surfaceRect(c), pixel); });
        return top && top->kind() != Control::Kind::button ? top : nullptr;
    }

    // The pointer of an event at pos (a motion's at its time, any other's, of time 0, where it is
    // now). Where the toolkit rounds its device pixel away on a scaled screen, the display may know
    // it: asked once, its answer gives the control hit and the place the handler is told alike.
    Pointer pointerOf(QPointF pos, QPointF globalPos, quint64 time) const
    {
        std::optional<DevicePosition> known;
        if (devicePixelRatioF() != 1)
            known = display().devicePointer(*this, inWindow(*this, pos), time);
        return pointerAt(*this, pos, globalPos, known);
    }

    void motion(const QPointF& pos, const QMouseEvent& event)
    {
        const Pointer pointer = pointerOf(pos, event.globalPosition(), event.timestamp());
        if (!realMotion(pointer.global))
            return;
        const int b = buttons(event.buttons()), s = shift(event.modifiers());
        Control* c = topmostAt(pointer.pixel, [](const Control&) { return true; });
        if (!c)
            return;
        if (c->kind() == Control::Kind::pictureBox) {
            auto* box = static_cast<PictureBox*>(c);
            if (!pace_.counts(*box, event.timestamp()))
                return;
            const QPointF at = pointer.place - QPointF(surfaceRect(*box).topLeft());
            const MouseMoveHandler& handler = box->onMouseMove;
            if (handler)
                dispatch([&] { handler(b, s, float(at.x() * twipsPerPixel), float(at.y() * twipsPerPixel)); });
            return;
        }
        const MouseMoveHandler& handler = c->kind() == Control::Kind::image ? static_cast<Image*>(c)->onMouseMove
                                                                            : static_cast<Label*>(c)->onMouseMove;
        if (!handler || !pace_.counts(*c, event.timestamp()))
            return;
        const QPointF at = pointer.place - QPointF(surfaceRect(*c).topLeft());
        dispatch([&] { handler(b, s, float(at.x() * twipsPerPixel), float(at.y() * twipsPerPixel)); });
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        // Rectangle by rectangle: two balls far apart leave two small strips to fill, not the
        // large rectangle that bounds them.
        fillRegion(p, *this, event->region(), surfaceColour(form_));
        // The picture boxes last, unless the display draws them.
        const bool boxesHere = !display().drawsBoxes(*form_.window());
        for (Control* c : stacked(form_)) {
            const QRect r = surfaceRect(*c);
            if (c->kind() == Control::Kind::button || !event->region().intersects(logicalBounds(*this, r)))
                continue;
            if (c->kind() == Control::Kind::pictureBox) {
                if (boxesHere)
                    paintBox(p, *this, static_cast<PictureBox&>(*c));
                continue;
            }
            if (c->kind() == Control::Kind::image) {
                drawPictureIn(p, *this, r.topLeft(), static_cast<Image&>(*c).picture, event->region());
                continue;
            }
            const auto& label = static_cast<Label&>(*c);
            p.save();
            p.setClipRect(r);
            if (label.BackStyle.stored() != 0)
                p.fillRect(r, resolve(label.BackColor.stored()));
            p.setPen(resolve(label.ForeColor.stored()));
            p.setFont(c->native()->font);
            drawCaption(p, r, qstring(label.Caption.stored()));
            p.restore();
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override { motion(event->position(), *event); }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            // A label's or an image's tip, which a picture box over it leaves as it is.
            Control* c = topmostAt(pointerOf(help->pos(), help->globalPos(), 0).pixel,
                [](const Control& under) { return under.kind() != Control::Kind::pictureBox; });
            const std::string* tip = nullptr;
            if (c && c->kind() == Control::Kind::image)
                tip = &static_cast<Image*>(c)->ToolTipText;
            else if (c)
                tip = &static_cast<Label*>(c)->ToolTipText;
            if (tip && !tip->empty())
                QToolTip::showText(help->globalPos(), qstring(*tip), this, surfaceRect(*c));
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

private:
    FormBase& form_;
    Pace pace_;
};

} // namespace

QWidget* makeSurface(FormBase& form, QWidget* parent)
{
    return new Surface(form, parent);
}

bool takeRepaintsAsked()
{
    return std::exchange(repaintsAsked, false);
}

void updateSurface(FormBase& form, const QRect& rect)
{
    if (!form.window() || !form.window()->surface)
        return;
    repaintsAsked = true;
    QWidget* surface = form.window()->surface;
    // At a ratio that is not whole, a rectangle's edges lie on the nearest device pixels, which
    // can be past its logical edges: one logical pixel more on each side takes them in.
    const qreal ratio = surface->devicePixelRatioF();
    surface->update(ratio == std::floor(ratio) ? rect : rect.adjusted(-1, -1, 1, 1));
}

} // namespace forms::detail
