// Elsewhere than on a Unix desktop, the toolkit takes its own platform, which needs no display
// named.

#include "runtime/src/platform/platform.h"

namespace forms::detail {

const char* platformFor(int, char**, const Getenv&)
{
    return nullptr;
}

void choosePlatform(int, char**) { }

bool displayNamed(const Getenv&)
{
    return true;
}

} // namespace forms::detail
