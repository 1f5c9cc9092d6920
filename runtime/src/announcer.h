#pragma once

// What a window in which nothing takes the focus says to assistive technology, through its
// announcer (announcer.cpp).

namespace forms {
class FormBase;
class Label;
} // namespace forms

namespace forms::detail {

struct Window;

// Watched from the time a reader asks about it: a window that was shown says its texts once it is
// active.
void watchWindow(Window& window);
// A shown label's new text, said where its window has an announcer.
void announceChanged(const Label& label);
// The window's announcer goes with its load.
void forgetAnnouncer(FormBase& form);

} // namespace forms::detail
