#pragma once

// Before the toolkit starts: which windowing platform to ask it for, and whether there is a
// display to open a window on (platform/unix.cpp; platform/other.cpp elsewhere).

#include <cstdlib>
#include <functional>

namespace forms::detail {

using Getenv = std::function<const char*(const char*)>;

// The toolkit platform for this session: native Wayland in a Wayland session (X11 through
// XWayland only if the Wayland platform cannot start), X11 otherwise. Null when the user chose
// one (QT_QPA_PLATFORM, or -platform on the command line): theirs wins.
const char* platformFor(int argc, char** argv, const Getenv& env = std::getenv);

// Asks the toolkit for platformFor()'s choice; call before the application object exists.
void choosePlatform(int argc, char** argv);

// Whether the session names a display for the toolkit (or a platform of the user's choice),
// without which the toolkit would abort.
bool displayNamed(const Getenv& env = std::getenv);

} // namespace forms::detail
