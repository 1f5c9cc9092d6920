#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runtime/control.h"
#include "runtime/picture.h"
#include "runtime/types.h"

namespace forms {

// Each control takes its layout as designated initialisers, so that a misspelt property fails
// the build, and its handlers as member-function pointers of its window, bound where the control
// is declared. Handlers take the event's arguments and return nothing.

using MouseMoveHandler = std::function<void(int button, int shift, float x, float y)>;

template <class F> MouseMoveHandler bindMouseMove(F* form, void (F::*handler)(int, int, float, float))
{
    if (!handler)
        return {};
    return [form, handler](int b, int s, float x, float y) { (form->*handler)(b, s, x, y); };
}

template <class F> std::function<void()> bind(F* form, void (F::*handler)())
{
    if (!handler)
        return {};
    return [form, handler] { (form->*handler)(); };
}

// A control with a place and a size on its window, in twips, that can be shown or hidden.
class PlacedControl : public Control {
public:
    Property<float> Left, Top, Width, Height;
    Property<bool> Visible;

    void reset() override;

protected:
    PlacedControl(FormBase& form, Kind kind, float left, float top, float width, float height, bool visible);
};

struct LabelLayout {
    std::string_view caption{};
    float left = 0, top = 0, width = 1215, height = 255;
    Colour foreColor = colour::buttonText;
    Colour backColor = colour::buttonFace;
    int backStyle = 1; // 0 transparent, 1 opaque
    Font font{};
    bool visible = true;
    std::string_view toolTipText{};
    // The words assistive technology says for the label, "{}" standing for its caption (as
    // "Score : {}"); none, it says the caption.
    std::string_view spoken{};
};

// A text drawn on its window's surface: left-aligned from its top edge, wrapped at word
// boundaries to its width and cut at its bottom edge.
class Label : public PlacedControl {
public:
    template <class F>
    Label(F* form, const LabelLayout& l, void (F::*mouseMove)(int, int, float, float) = nullptr)
        : Label(static_cast<FormBase&>(*form), l, bindMouseMove(form, mouseMove))
    {
    }

    Property<std::string> Caption;
    Property<Colour> ForeColor, BackColor;
    Property<int> BackStyle;
    const Font font;
    const std::string ToolTipText;
    const std::string spoken;
    const MouseMoveHandler onMouseMove;

    void reset() override;

private:
    Label(FormBase& form, const LabelLayout& l, MouseMoveHandler mouseMove);
};

struct ImageLayout {
    float left = 0, top = 0, width = 0, height = 0;
    Picture picture{};
    bool visible = true;
    std::string_view toolTipText{};
    std::string_view tag{};
};

// A picture drawn on its window's surface at its own size, from the control's top-left corner.
class Image : public PlacedControl {
public:
    template <class F>
    Image(F* form, const ImageLayout& l, void (F::*mouseMove)(int, int, float, float) = nullptr)
        : Image(static_cast<FormBase&>(*form), l, bindMouseMove(form, mouseMove))
    {
    }

    const Picture picture;
    const std::string ToolTipText;
    const std::string Tag;
    const MouseMoveHandler onMouseMove;

private:
    Image(FormBase& form, const ImageLayout& l, MouseMoveHandler mouseMove);
};

struct PictureBoxLayout {
    float left = 0, top = 0, width = 0, height = 0;
    Picture picture{};
    Colour backColor = colour::buttonFace;
    Colour foreColor = colour::buttonText;
    bool autoRedraw = false;
    bool autoSize = false;
    int borderStyle = 1; // 0 none, 1 fixed single
    bool visible = true;
};

// A picture on its window, or its back colour where the picture does not reach; it lies above
// every label and image of its window, a later one above an earlier one.
class PictureBox : public PlacedControl {
public:
    template <class F>
    PictureBox(F* form, const PictureBoxLayout& l, void (F::*mouseMove)(int, int, float, float) = nullptr)
        : PictureBox(static_cast<FormBase&>(*form), l, bindMouseMove(form, mouseMove))
    {
    }

    const Picture picture;
    const Colour backColor, foreColor;
    const bool autoRedraw, autoSize;
    const int borderStyle;
    const MouseMoveHandler onMouseMove;

private:
    PictureBox(FormBase& form, const PictureBoxLayout& l, MouseMoveHandler mouseMove);
};

struct CommandButtonLayout {
    std::string_view caption{};
    float left = 0, top = 0, width = 1215, height = 495;
    Font font{};
    bool visible = true;
};

// A push button; a child window above the labels and images.
class CommandButton : public PlacedControl {
public:
    template <class F>
    CommandButton(F* form, const CommandButtonLayout& l, void (F::*click)() = nullptr)
        : CommandButton(static_cast<FormBase&>(*form), l, bind(form, click))
    {
    }

    Property<std::string> Caption;
    const Font font;
    const std::function<void()> onClick;

    void reset() override;

private:
    CommandButton(FormBase& form, const CommandButtonLayout& l, std::function<void()> click);
};

struct MenuLayout {
    std::string_view caption{};
};

// An entry of the window's menu bar, or, given a parent entry, an entry of the list that the
// parent drops down. An entry with entries under it only drops them down; one without acts at
// once when chosen.
class Menu : public Control {
public:
    template <class F>
    Menu(F* form, const MenuLayout& l, void (F::*click)() = nullptr)
        : Menu(static_cast<FormBase&>(*form), nullptr, l, bind(form, click))
    {
    }
    template <class F>
    Menu(F* form, Menu& parent, const MenuLayout& l, void (F::*click)() = nullptr)
        : Menu(static_cast<FormBase&>(*form), &parent, l, bind(form, click))
    {
    }

    Property<std::string> Caption;
    Menu* const parent;
    const std::function<void()> onClick;

    void reset() override;

private:
    Menu(FormBase& form, Menu* parent, const MenuLayout& l, std::function<void()> click);
};

struct TimerLayout {
    int interval = 0; // milliseconds; 0 never ticks
    bool enabled = true;
};

// A timer: while enabled and its window loaded, shown or hidden, its handler runs every
// Interval milliseconds. Enabling a disabled timer starts a fresh interval; disabling stops it
// at once.
class Timer : public Control {
public:
    template <class F>
    Timer(F* form, const TimerLayout& l, void (F::*tick)() = nullptr)
        : Timer(static_cast<FormBase&>(*form), l, bind(form, tick))
    {
    }
    ~Timer() override;

    Property<int> Interval;
    Property<bool> Enabled;
    const std::function<void()> onTimer;

    void reset() override;

private:
    Timer(FormBase& form, const TimerLayout& l, std::function<void()> tick);
};

} // namespace forms
