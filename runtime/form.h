#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "runtime/controls.h"
#include "runtime/picture.h"
#include "runtime/types.h"

namespace forms {

namespace detail {
struct Window; // the toolkit's top-level window, defined by the runtime's sources
}

// How a window opens.
enum class WindowState { normal = 0, minimised = 1, maximised = 2 };

struct FormLayout {
    std::string_view caption{};
    Colour backColor = colour::buttonFace;
    Picture icon{};
    float width = 4800, height = 3600; // the client area at design, in twips
    WindowState windowState = WindowState::normal;
    bool maxButton = true, minButton = true;
    int mousePointer = 0; // 99: the mouseIcon is the pointer over the window
    Picture mouseIcon{};
    int startUpPosition = 3; // 3: the windowing system places the window
    // What assistive technology says, before the window's texts, when the window opens loaded
    // afresh, and not when it is shown again (as a game that starts: "Partie commencée.").
    std::string_view spokenOnLoad{};
};

class FormBase;

// The Visible of a window: reading tells whether it is loaded and shown; writing True shows it
// (loading it first if needed) when it is not shown, leaving a shown one as it is (only Show
// brings a window forward); writing False hides it, still loaded.
class WindowVisibility {
public:
    explicit WindowVisibility(FormBase& form)
        : form_(form)
    {
    }
    WindowVisibility(const WindowVisibility&) = delete;
    operator bool() const;
    WindowVisibility& operator=(bool visible);

private:
    FormBase& form_;
};

// A window: its layout, its controls in layout order and its Unload handler. It is loaded
// (its controls built at their layout values) by the first operation that needs it, and
// unloaded when the user closes it or the program asks; the object itself lives on, so the
// next use loads it afresh.
class FormBase {
public:
    FormBase(const FormBase&) = delete;
    FormBase& operator=(const FormBase&) = delete;

    // Shows the window, modeless and with no owner, and brings it forward; loads it if needed.
    void show();
    // Raises the Unload event; unless its handler sets Cancel, destroys the window and its controls.
    void unload();
    // Builds the window and its controls at their layout values, not shown.
    void load();
    bool loaded() const { return window_ != nullptr; }

    WindowVisibility Visible{*this};

    const FormLayout layout;
    const std::vector<Control*>& controls() const { return controls_; }
    detail::Window* window() const { return window_; }

    // Every window of the program, in order of creation.
    static const std::vector<FormBase*>& all();
    // Destroys the window and its controls without raising Unload; used when the program ends.
    void destroy();

protected:
    FormBase(const FormLayout& layout, std::function<void(int& cancel)> onUnload);
    ~FormBase();

private:
    friend class Control;
    void add(Control* control) { controls_.push_back(control); }

    std::function<void(int& cancel)> onUnload_;
    std::vector<Control*> controls_;
    detail::Window* window_ = nullptr;
};

// A window class with its default instance, made on first reference and kept until the program
// ends. T declares its controls as members, in layout order.
template <class T> class Form : public FormBase {
public:
    static T& instance()
    {
        // Made on first reference and never destroyed: the windows end with the program.
        static T* const made = new T;
        return *made;
    }

protected:
    explicit Form(const FormLayout& layout, void (T::*unload)(int& cancel) = nullptr)
        : FormBase(layout,
            unload
                ? std::function<void(int&)>([this, unload](int& cancel) { (static_cast<T*>(this)->*unload)(cancel); })
                : std::function<void(int&)>{})
    {
    }
};

} // namespace forms
