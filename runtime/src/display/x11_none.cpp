// Built without xcb: an X11 display is the toolkit alone (display/choose.cpp).

#include "choose.h"

namespace forms::detail {

std::unique_ptr<Display> x11Display()
{
    return nullptr;
}

} // namespace forms::detail
