// Windows has no resource limits that a player sets for a process, as ulimit does on Unix: the
// program starts whatever the needs. A lack of memory there shows as a failed allocation instead.

#include "runtime/src/limits.h"

namespace forms::detail {

std::optional<std::string> checkLimits(const Needs&)
{
    return std::nullopt;
}

} // namespace forms::detail
