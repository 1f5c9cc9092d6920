#pragma once

#include <string_view>

#include "runtime/picture.h"

namespace forms {

class FormBase;

// What the program hands to the runtime: its name, its own icon and its start-up window; for the
// desktop and the command line, its command, version, usage text and application id.
struct Project {
    std::string_view name;
    Picture icon;
    FormBase& (*startup)();
    std::string_view command = {}; // "--version" prints it with the version
    std::string_view version = {};
    std::string_view usage = {}; // what "--help" prints
    std::string_view desktopId = {}; // the desktop entry's name without ".desktop"
};

// Starts the toolkit, loads and shows the start-up window, and serves events until the program
// ends; returns the program's exit status.
int run(int argc, char** argv, const Project& project);

// Message box styles: the icon and the buttons, added together.
namespace style {
inline constexpr int ok = 0;
inline constexpr int critical = 16;
inline constexpr int information = 64;
} // namespace style

// A modal message box with one OK button; the program takes no input elsewhere until it is
// closed, and no timer ticks meanwhile. Returns 1, the answer of OK.
int msgBox(std::string_view prompt, int style, std::string_view title);

// Ends the program at once: every window closes, no Unload handler runs, and nothing more of the
// handler that asked runs. The program exits with status 0.
[[noreturn]] void end();

} // namespace forms
