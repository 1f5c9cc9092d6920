#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "runtime/form.h"
#include "runtime/src/accessible.h"
#include "runtime/src/app_dispatch.h"
#include "runtime/src/places.h"
#include "runtime/src/controls_widgets.h"
#include "runtime/src/display/display.h"
#include "runtime/src/form_window.h"
#include "runtime/src/native.h"
#include "runtime/src/resources.h"
#include "runtime/src/scaled.h"
#include "runtime/src/scheduler.h"
#include "runtime/src/surface.h"
#include "runtime/src/text.h"

namespace forms {

namespace {
int counter = 0;
} // namespace

Control::Control(FormBase& form, Kind kind)
    : form_(form)
    , kind_(kind)
    , order_(counter++)
{
    form.add(this);
}

Control::~Control() = default;

void Control::touch() const
{
    if (!form_.loaded())
        form_.load();
}

PlacedControl::PlacedControl(FormBase& form, Kind kind, float left, float top, float width, float height, bool visible)
    : Control(form, kind)
    , Left(*this, left)
    , Top(*this, top)
    , Width(*this, width)
    , Height(*this, height)
    , Visible(*this, visible)
{
}

void PlacedControl::reset()
{
    Left.reset(), Top.reset(), Width.reset(), Height.reset(), Visible.reset();
}

Label::Label(FormBase& form, const LabelLayout& l, MouseMoveHandler mouseMove)
    : PlacedControl(form, Kind::label, l.left, l.top, l.width, l.height, l.visible)
    , Caption(*this, std::string(l.caption))
    , ForeColor(*this, l.foreColor)
    , BackColor(*this, l.backColor)
    , BackStyle(*this, l.backStyle)
    , font(l.font)
    , ToolTipText(l.toolTipText)
    , spoken(l.spoken)
    , onMouseMove(std::move(mouseMove))
{
}

void Label::reset()
{
    PlacedControl::reset();
    Caption.reset(), ForeColor.reset(), BackColor.reset(), BackStyle.reset();
}

Image::Image(FormBase& form, const ImageLayout& l, MouseMoveHandler mouseMove)
    : PlacedControl(form, Kind::image, l.left, l.top, l.width, l.height, l.visible)
    , picture(l.picture)
    , ToolTipText(l.toolTipText)
    , Tag(l.tag)
    , onMouseMove(std::move(mouseMove))
{
}

PictureBox::PictureBox(FormBase& form, const PictureBoxLayout& l, MouseMoveHandler mouseMove)
    : PlacedControl(form, Kind::pictureBox, l.left, l.top, l.width, l.height, l.visible)
    , picture(l.picture)
    , backColor(l.backColor)
    , foreColor(l.foreColor)
    , autoRedraw(l.autoRedraw)
    , autoSize(l.autoSize)
    , borderStyle(l.borderStyle)
    , onMouseMove(std::move(mouseMove))
{
}

CommandButton::CommandButton(FormBase& form, const CommandButtonLayout& l, std::function<void()> click)
    : PlacedControl(form, Kind::button, l.left, l.top, l.width, l.height, l.visible)
    , Caption(*this, std::string(l.caption))
    , font(l.font)
    , onClick(std::move(click))
{
}

void CommandButton::reset()
{
    PlacedControl::reset();
    Caption.reset();
}

Menu::Menu(FormBase& form, Menu* p, const MenuLayout& l, std::function<void()> click)
    : Control(form, Kind::menu)
    , Caption(*this, std::string(l.caption))
    , parent(p)
    , onClick(std::move(click))
{
}

void Menu::reset()
{
    Caption.reset();
}

Timer::Timer(FormBase& form, const TimerLayout& l, std::function<void()> tick)
    : Control(form, Kind::timer)
    , Interval(*this, l.interval)
    , Enabled(*this, l.enabled)
    , onTimer(std::move(tick))
{
}

Timer::~Timer()
{
    detail::unschedule(*this);
}

void Timer::reset()
{
    Interval.reset(), Enabled.reset();
}

namespace detail {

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

} // namespace detail

} // namespace forms
