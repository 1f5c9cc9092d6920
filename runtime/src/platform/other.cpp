// Elsewhere than on a Unix desktop, the toolkit takes its own platform, which needs no display
// named.

#include "runtime/src/platform/platform.h"

namespace forms::detail {

const char* platformFor(int, char**, const Getenv&)
{
    return nullptr;
}

void choosePlatform(int, char**) { }

// The toolkit's default differs from one system to the next, and is not named here.
std::string_view defaultPlatform()
{
    return {};
}

std::optional<std::string> missingDisplay(int, char**, const Getenv&)
{
    return std::nullopt;
}

std::string displayFailure(std::string_view, const Getenv&)
{
    return {};
}

// Counting from 0 costs a window at most a step of its size where the window manager takes any.
SizeSteps sizeSteps()
{
    return SizeSteps::fromZero;
}

// Not measured here: the most that the toolkit needs on a Unix desktop (platform/unix.cpp).
std::uint64_t addressSpaceNeeded()
{
    return 768 * 1024 * 1024;
}

} // namespace forms::detail
