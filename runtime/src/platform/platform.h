#pragma once

// What the runtime asks of the system it runs on, much of it before the toolkit starts: which
// windowing platform to ask the toolkit for, the words for a display that cannot be opened, how a
// window manager steps a window's size, how much address space the program needs, and where a
// failed start is told. Each system answers in a file of its own (platform/unix.cpp on an X11 or
// Wayland desktop, platform/windows.cpp on Windows, platform/other.cpp elsewhere); the toolkit's
// own -platform option, the same everywhere, is read in platform/option.cpp. None of it uses the
// toolkit: the command links it to check the limits.

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace forms::detail {

using Getenv = std::function<const char*(const char*)>;

// The platform that the toolkit takes from its command line, as it reads its own options: one
// dash or two, the value always in the next argument ("-platform=x" is no option of its own, which
// it leaves to the program), the last one counting, and the values of its other options skipped.
// Some of those are taken only when the platform asked for so far (QT_QPA_PLATFORM, or the
// toolkit's default) is X11's, so that `asked` counts. Null when the command line asks for none.
const char* platformOption(int argc, char** argv, std::string_view asked);

// The toolkit platform for this session: native Wayland in a Wayland session (X11 through
// XWayland only if the Wayland platform cannot start), X11 otherwise. Null when the user chose
// one (QT_QPA_PLATFORM, or -platform on the command line): theirs wins.
const char* platformFor(int argc, char** argv, const Getenv& env = std::getenv);

// Asks the toolkit for platformFor()'s choice; call before the application object exists.
void choosePlatform(int argc, char** argv);

// The platform that the toolkit starts when none is asked for; empty where it is not known here.
std::string_view defaultPlatform();

// The reason not to start the toolkit at all, which would abort: the session names no display
// for it and the user asked for no platform of their own. Nothing when there is one to try.
std::optional<std::string> missingDisplay(int argc, char** argv, const Getenv& env = std::getenv);

// Why the toolkit's platform could not open its display, from what the platform said as it
// failed to start (message, in the toolkit's words); empty for a message that says no such thing.
// The reasons here, as missingDisplay's, end without a full stop: the caller ends the line.
std::string displayFailure(std::string_view message, const Getenv& env = std::getenv);

// Where a window manager counts the steps of a window's size from (see windowExtent): from 0,
// or, where the toolkit gives it no base size, from 0 or from the window's minimum size.
enum class SizeSteps { fromZero, fromZeroOrMinimum };

// How the window manager steps a window's size under this build's toolkit.
SizeSteps sizeSteps();

// The address space, in bytes, that the program needs to play on this system.
std::uint64_t addressSpaceNeeded();

// Tells the player why the program does not start, in one line that `program` begins ("Ivrandel:
// ..."): on the standard error (platform/stderr.cpp), and on Windows in a message box too, since
// a program with windows has no console there.
void tellStartFailure(std::string_view program, std::string_view line);

} // namespace forms::detail
