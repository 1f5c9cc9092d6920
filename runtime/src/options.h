#pragma once

#include <optional>

#include "runtime/app.h"

namespace forms::detail {

// Answers "--version" and "--help" on standard output, before the toolkit starts, so they work
// without a display. Returns the exit status when one of them was asked for, nothing otherwise:
// every other argument is left to the toolkit, which takes its own options and ignores the rest.
std::optional<int> answerInformationOption(int argc, char** argv, const Project& project);

// Tells the toolkit the program's version and desktop entry, which it reports to the desktop.
// Needs the application object.
void describeToDesktop(const Project& project);

} // namespace forms::detail
