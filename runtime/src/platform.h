#pragma once

// Before the toolkit starts: which windowing platform to ask it for, and whether there is a
// display to open a window on (display/platform_unix.cpp; display/platform_other.cpp elsewhere).

#include <cstdlib>
#include <QVersionNumber>
#include <functional>
#include <vector>

namespace forms::detail {

using Getenv = std::function<const char*(const char*)>;

// The toolkit platform for this session: native Wayland in a Wayland session (X11 through
// XWayland only if the Wayland platform cannot start), X11 otherwise. Null when the user chose
// one (QT_QPA_PLATFORM, or -platform on the command line): theirs wins.
const char* platformFor(int argc, char** argv, const Getenv& env = std::getenv);

// What the toolkit is told before it starts so that it loads nothing that no window uses, each
// setting unless the user made it (an environment variable and its value). On Wayland: no
// client-buffer integration. Every window and picture box is painted in memory and handed to the
// compositor in shared memory, while the toolkit's default integration sets up EGL at start,
// which loads the system's OpenGL driver (here Mesa's software renderer and LLVM, some 50 MiB).
// Before Qt 6.8 the toolkit draws its title bars only over an integration, so there it keeps its
// own. On X11 the toolkit loads its OpenGL integration only when a window asks for OpenGL.
struct ToolkitSetting {
    const char* name;
    const char* value;
};
std::vector<ToolkitSetting> lightToolkit(const QVersionNumber& toolkit, const Getenv& env = std::getenv);

// Asks the toolkit for platformFor()'s choice and lightToolkit()'s settings; call before the
// application object exists.
void choosePlatform(int argc, char** argv);

// Whether the session names a display for the toolkit (or a platform of the user's choice),
// without which the toolkit would abort.
bool displayNamed(const Getenv& env = std::getenv);

} // namespace forms::detail
