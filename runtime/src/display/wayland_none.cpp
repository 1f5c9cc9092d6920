// Built without Wayland (on Windows): a Wayland platform is never the toolkit's there, and
// display/choose.cpp never asks for this display.

#include "choose.h"

namespace forms::detail {

std::unique_ptr<Display> waylandDisplay()
{
    return nullptr;
}

} // namespace forms::detail
