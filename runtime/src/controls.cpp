// The controls as a window declares them: their layout values, kept until the window loads.

#include "runtime/form.h"
#include "runtime/src/native.h"
#include "runtime/src/scheduler.h"

namespace forms {

namespace {
// One count for every form, never reset: each control's order_ is one more than the control built
// before it, across the whole program.
int counter = 0;
} // namespace

Control::Control(FormBase& form, Kind kind)
    : form_(form)
    , kind_(kind)
    , order_(counter++)
{
    // The control registers with its form as its base part is built, before any derived member
    // exists.
    form.add(this);
}

Control::~Control() = default;

void Control::touch() const
{
    // Touching a control of a form that is not loaded loads the form first.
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
    // Resets only the placed values; a derived reset, such as Label's, calls this first and then
    // resets its own properties.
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

// An image's fields are plain values copied from its layout, and it declares no reset of its own
// here.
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

// The parent menu is passed in by the caller; it may be null.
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
    // The scheduler is told through unschedule while the timer's members still exist.
    detail::unschedule(*this);
}

void Timer::reset()
{
    Interval.reset(), Enabled.reset();
}

} // namespace forms
