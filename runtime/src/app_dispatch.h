#pragma once

#include <functional>

namespace forms::detail {

// Runs a handler with the runtime's course for an error that it does not trap (app.cpp).
void dispatch(const std::function<void()>& handler);

} // namespace forms::detail
