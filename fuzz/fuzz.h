#pragma once

// What the fuzz targets share: a check that stops the run with a message naming the input.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const std::string& input, const std::string& detail)
{
    std::fprintf(
        stderr, "FUZZ FAILURE: %s\n  input: \"%s\"\n  %s\n", what, input.substr(0, 300).c_str(), detail.c_str());
    std::abort();
}

} // namespace fuzz
