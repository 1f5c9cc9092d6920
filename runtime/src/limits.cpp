#include "runtime/src/limits.h"

#include <algorithm>

#include "runtime/src/platform/platform.h"

namespace forms::detail {

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

// Descriptors, beyond the standard streams: a session with the bridge to assistive technology on,
// every window opened, a catch and a defeat, peaks at 10 on X11 and at 16 on Wayland (with the
// compositor's connection, its shared-memory pools and the graphics library's device). The margin
// covers what the toolkit opens on a desktop with more to offer (an input method, portals, more
// fonts).
constexpr std::uint64_t descriptorsNeeded = 32;
// Data, the same session: about 40 MiB on X11 and 60 MiB on Wayland; below, the toolkit's threads
// cannot start (and it waits for them for ever) or the graphics library does not load.
constexpr std::uint64_t dataNeeded = 128 * MiB;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addressSanitized = true;
#else
constexpr bool addressSanitized = false;
#endif
#else
constexpr bool addressSanitized = false;
#endif

} // namespace

Needs programNeeds()
{
    return {.descriptors = descriptorsNeeded,
        .addressSpace = addressSanitized ? 0 : addressSpaceNeeded(),
        .data = addressSanitized ? 0 : dataNeeded};
}

Verdict judge(Limit limit, std::uint64_t need, std::uint64_t generous)
{
    if (limit.soft >= need)
        return {Verdict::enough};
    if (limit.hard < need)
        return {Verdict::decline};
    return {Verdict::raise, std::min(limit.hard, std::max(need, generous))};
}

} // namespace forms::detail
