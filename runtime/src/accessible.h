#pragma once

// Assistive technology: a window that loads is made readable by it, a control's change is told
// to it, and the drawn controls of a window that unloads are forgotten (accessible.cpp).

namespace forms {
class Control;
class FormBase;
} // namespace forms

namespace forms::detail {

void makeAccessible();
void accessibleChanged(Control& control, const void* property);
void forgetAccessible(FormBase& form);

} // namespace forms::detail
