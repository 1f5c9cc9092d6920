#pragma once

// The program's start: run() (runtime/app.h), and the guard around the toolkit's own (startup.cpp).

#include <string_view>

namespace forms::detail {

// While alive, around the start of the toolkit: a platform that cannot start (a display with no
// server behind it or a malformed name, an unknown or unusable platform, from the environment or
// from the -platform and -display options) ends the program with one line on the standard error
// that names the display or platform, and exit status 1, where the toolkit would abort with a
// core and advise reinstalling. The toolkit's messages meanwhile are held back, and passed on
// when the start succeeds (but for its note about a missing runtime folder, which it makes up for).
class StartGuard {
public:
    StartGuard(std::string_view program, int argc, char** argv);
    ~StartGuard();
    StartGuard(const StartGuard&) = delete;
    StartGuard& operator=(const StartGuard&) = delete;
};

} // namespace forms::detail
