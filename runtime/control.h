#pragma once

#include <cmath>
#include <string>
#include <type_traits>

#include "runtime/errors.h"

namespace forms {

class FormBase;
class Control;

namespace detail {
struct Native; // the toolkit's side of a control, defined by the runtime's sources
void changed(Control& control, const void* property);
} // namespace detail

// A property of a control: it holds the value that the layout gave and the value stored now.
// Reading gives back exactly what was stored; writing stores the value and brings the control's
// appearance up to date. Either one loads the control's window first if it is not loaded, as
// every use of a control of an unloaded window does. Writing the value already stored changes
// nothing, so writing True to an enabled timer leaves its ticks as they were.
template <class T> class Property {
public:
    Property(Control& owner, T layout)
        : owner_(owner)
        , layout_(layout)
        , value_(std::move(layout))
    {
    }
    Property(const Property&) = delete;
    // Writing one property into another writes its value, as "a.Left = b.Left" reads.
    Property& operator=(const Property& other) { return *this = T(other); }

    operator T() const;
    Property& operator=(T value);

    // The stored value, read without loading the window; for the runtime's own drawing.
    const T& stored() const { return value_; }
    const T& layout() const { return layout_; }
    void reset() { value_ = layout_; }

    friend bool operator==(const Property& p, const T& v) { return T(p) == v; }

private:
    Control& owner_;
    const T layout_;
    T value_;
};

// The base of every control: it belongs to one window and is declared among that window's
// members, in layout order, which is the order in which the window builds it when it loads.
class Control {
public:
    enum class Kind { label, image, pictureBox, button, menu, timer };

    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Kind kind() const { return kind_; }
    FormBase& form() const { return form_; }
    // The rank of the control among all controls of the program, in order of declaration.
    int order() const { return order_; }
    detail::Native* native() const { return native_; }
    void setNative(detail::Native* native) { native_ = native; }

    // Brings every property back to its layout value; done by the window as it loads.
    virtual void reset() = 0;

protected:
    Control(FormBase& form, Kind kind);
    virtual ~Control();

private:
    template <class T> friend class Property;
    void touch() const;

    FormBase& form_;
    const Kind kind_;
    const int order_;
    detail::Native* native_ = nullptr;
};

template <class T> Property<T>::operator T() const
{
    owner_.touch();
    return value_;
}

template <class T> Property<T>& Property<T>::operator=(T value)
{
    owner_.touch();
    if constexpr (std::is_floating_point_v<T>) {
        // Places and sizes must be finite twips that a window can hold.
        if (!std::isfinite(value) || std::fabs(value) > 1e9)
            throw PropertyError(
                "Valeur de propriété incorrecte : une position ou une taille doit être un nombre fini de twips.");
    }
    if (value_ == value)
        return *this;
    value_ = std::move(value);
    detail::changed(owner_, this);
    return *this;
}

} // namespace forms
