#pragma once

// The displays that choose.cpp chooses among, each made in its own file.

#include <memory>

#include "display.h"

namespace forms::detail {

// The toolkit alone (plain.cpp), on a platform that stacks windows (or not, like the
// tests' offscreen one) and that has a bridge to assistive technology (or not).
struct PlainTraits {
    bool stacking = true;
    bool accessibilityBridge = false;
};
std::unique_ptr<Display> plainDisplay(PlainTraits traits);

// X11, through its xcb connection (x11.cpp); nothing where the runtime was built without
// xcb (x11_none.cpp).
std::unique_ptr<Display> x11Display();

// Wayland (wayland.cpp).
std::unique_ptr<Display> waylandDisplay();

} // namespace forms::detail
