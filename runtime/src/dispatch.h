#pragma once

#include <functional>

namespace forms::detail {

// Runs a handler with the runtime's course for an error that it does not trap (dispatch.cpp).
void dispatch(const std::function<void()>& handler);
// Whether the program is ending: no handler runs any more.
bool ending();
// Unwinds the handler that runs, up to where the runtime called it, if the program is ending.
void unwindIfEnding();

} // namespace forms::detail
