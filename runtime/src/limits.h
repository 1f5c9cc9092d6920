#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace forms::detail {

// What the program needs of the process's resource limits, checked before the toolkit starts:
// below them the toolkit does not fail with a message of its own but aborts, crashes, hangs or
// shows windows it never paints.
struct Needs {
    // Descriptors open at once, beyond those open at the check (the standard streams and whatever
    // the parent passed on).
    std::uint64_t descriptors = 0;
    // Address space, in bytes; 0 for none to check.
    std::uint64_t addressSpace = 0;
    // Data (the private writable memory that ulimit -d bounds), in bytes; 0 for none to check.
    std::uint64_t data = 0;
};

// The program's own needs: measured on X11 and on Wayland with the bridge to assistive technology
// on, with a margin (the figures are in limits.cpp, the address space in the platform's files). An address-sanitized
// build reserves terabytes of memory for its shadow and cannot run under any limit on address space or data: it checks
// descriptors only.
Needs programNeeds();

// One limit as the process finds it.
struct Limit {
    std::uint64_t soft; // what applies
    std::uint64_t hard; // how far the soft limit may be raised
};

// What to do about one limit: nothing, raise its soft limit to `raiseTo`, or decline to start.
struct Verdict {
    enum { enough, raise, decline } what;
    std::uint64_t raiseTo = 0;
};

// `need` counts everything the limit must allow. A soft limit below it is raised as far as the
// hard limit allows up to `generous` (no further: a descriptor numbered past 1023 breaks any
// library that still uses select()), but at least to `need`.
Verdict judge(Limit limit, std::uint64_t need, std::uint64_t generous);

// Checks the limits against the needs, raising soft limits where the hard ones allow. Returns
// nothing when the program can start, else the one line (without the program's name) that says
// which limit is too low, its value and what is needed. The system's own part of the runtime
// (platform/limits_posix.cpp; on Windows, which has no such limits, platform/limits_windows.cpp).
std::optional<std::string> checkLimits(const Needs& needs);

} // namespace forms::detail
