// Without D-Bus in the toolkit there is no session bus to connect to ahead of the first window.

#include "runtime/src/warmup.h"

namespace forms::detail {

std::thread connectSessionBus()
{
    return {};
}

} // namespace forms::detail
