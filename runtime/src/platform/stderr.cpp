// Where a terminal or the desktop's log shows what a program says as it fails to start: its
// standard error.

#include <cstdio>

#include "runtime/src/platform/platform.h"

namespace forms::detail {

void tellStartFailure(std::string_view program, std::string_view line)
{
    std::fprintf(stderr, "%.*s: %.*s\n", int(program.size()), program.data(), int(line.size()), line.data());
    std::fflush(stderr);
}

} // namespace forms::detail
