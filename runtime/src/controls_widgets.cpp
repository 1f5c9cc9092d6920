// The controls' widgets: built and torn down as their window loads and unloads, and brought up to
// date in batches.

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "runtime/form.h"
#include "runtime/src/accessible.h"
#include "runtime/src/controls_widgets.h"
#include "runtime/src/dispatch.h"
#include "runtime/src/display/display.h"
#include "runtime/src/form_window.h"
#include "runtime/src/native.h"
#include "runtime/src/pixels.h"
#include "runtime/src/places.h"
#include "runtime/src/resources.h"
#include "runtime/src/scheduler.h"
#include "runtime/src/surface.h"
#include "runtime/src/text.h"

namespace forms::detail {

namespace {

void place(CommandButton& button)
{
    auto* w = static_cast<QPushButton*>(button.native()->widget.data());
    if (!w)
        return;
    w->setText(qstring(button.Caption.stored()));
    w->setGeometry(
        px(button.Left.stored()), px(button.Top.stored()), px(button.Width.stored()), px(button.Height.stored()));
    w->setVisible(button.Visible.stored());
}

void redraw(Control& c)
{
    Native* n = c.native();
    if (!n)
        return;
    const QRect now = surfaceRect(c);
    updateSurface(c.form(), n->painted);
    updateSurface(c.form(), now);
    n->painted = now;
}

// Handlers often write several properties of one control in a row (a ball's step writes Top,
// then Left). Within a batch, a placed control's appearance is brought up to date once, when the
// outermost batch ends, rather than at each write: one move on the screen, one repaint of its old
// and new places, and no repaint of the places it only passed through in between.
int batches = 0;
std::vector<Control*> pending;

void apply(Control& c)
{
    switch (c.kind()) {
    case Control::Kind::label:
    case Control::Kind::image:
        redraw(c);
        break;
    case Control::Kind::pictureBox: {
        Native* n = c.native();
        const QRect now = shown(c) ? surfaceRect(c) : QRect();
        if (Window* w = c.form().window())
            boxMoved(*w, c, n->painted, now);
        n->painted = now;
        break;
    }
    case Control::Kind::button:
        place(static_cast<CommandButton&>(c));
        break;
    default:
        break;
    }
}

bool hasEntries(const Menu& menu)
{
    const auto& all = menu.form().controls();
    return std::any_of(all.begin(), all.end(),
        [&](Control* c) { return c->kind() == Control::Kind::menu && static_cast<Menu*>(c)->parent == &menu; });
}

} // namespace

void realise(Control& c, Window& window)
{
    auto* n = new Native;
    c.setNative(n);
    switch (c.kind()) {
    case Control::Kind::label:
        n->font = font(static_cast<Label&>(c).font);
        n->painted = surfaceRect(c);
        break;
    case Control::Kind::image:
        n->painted = surfaceRect(c);
        break;
    case Control::Kind::pictureBox:
        // Drawn with the window's first paint.
        n->painted = shown(c) ? surfaceRect(c) : QRect();
        break;
    case Control::Kind::button: {
        auto& button = static_cast<CommandButton&>(c);
        auto* w = new QPushButton(window.surface);
        w->setFont(font(button.font));
        w->setFocusPolicy(Qt::StrongFocus);
        QObject::connect(w, &QPushButton::clicked, [&button] { dispatch(button.onClick); });
        n->widget = w;
        place(button);
        break;
    }
    case Control::Kind::menu: {
        auto& menu = static_cast<Menu&>(c);
        const QString caption = qstring(menu.Caption.stored());
        if (!menu.parent && hasEntries(menu)) {
            n->menu = window.menuBar()->addMenu(caption);
            break;
        }
        QWidget* owner = menu.parent ? static_cast<QWidget*>(menu.parent->native()->menu.data())
                                     : static_cast<QWidget*>(window.menuBar());
        auto* action = new QAction(caption, owner);
        owner->addAction(action);
        QObject::connect(action, &QAction::triggered, [&menu] { dispatch(menu.onClick); });
        n->action = action;
        break;
    }
    case Control::Kind::timer: {
        auto& timer = static_cast<Timer&>(c);
        if (timer.Enabled.stored())
            schedule(timer);
        break;
    }
    }
}

void unrealise(Control& c)
{
    Native* n = c.native();
    if (!n)
        return;
    pending.erase(std::remove(pending.begin(), pending.end(), &c), pending.end());
    if (c.kind() == Control::Kind::timer)
        unschedule(static_cast<Timer&>(c));
    if (n->action)
        n->action->disconnect();
    if (n->widget && c.kind() == Control::Kind::button)
        n->widget->disconnect();
    // The widgets go with their window.
    c.setNative(nullptr);
    delete n;
}

void changed(Control& c, const void* property)
{
    if (!c.native())
        return;
    switch (c.kind()) {
    case Control::Kind::label:
    case Control::Kind::image:
    case Control::Kind::pictureBox:
    case Control::Kind::button:
        if (batches == 0) {
            apply(c);
            display().changesApplied();
        } else if (std::find(pending.begin(), pending.end(), &c) == pending.end())
            pending.push_back(&c);
        break;
    case Control::Kind::menu: {
        auto& menu = static_cast<Menu&>(c);
        const QString caption = qstring(menu.Caption.stored());
        if (c.native()->action)
            c.native()->action->setText(caption);
        if (c.native()->menu)
            c.native()->menu->setTitle(caption);
        break;
    }
    case Control::Kind::timer: {
        auto& timer = static_cast<Timer&>(c);
        if (property == &timer.Enabled || property == &timer.Interval) {
            if (timer.Enabled.stored())
                schedule(timer);
            else
                unschedule(timer);
        }
        break;
    }
    }
    accessibleChanged(c, property);
}

Batch::Batch()
{
    ++batches;
}

Batch::~Batch()
{
    if (--batches == 0)
        applyChanges();
}

Unbatched::Unbatched()
    : held(batches)
{
    applyChanges();
    batches = 0;
}

Unbatched::~Unbatched()
{
    applyChanges();
    batches = held;
}

void applyChanges()
{
    // Applying never writes a property, so the list cannot grow while it is walked.
    std::vector<Control*> now;
    now.swap(pending);
    for (Control* c : now)
        if (c->native())
            apply(*c);
    display().changesApplied();
}

} // namespace forms::detail
