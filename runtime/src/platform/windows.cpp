// Windows: the toolkit's own platform, on the desktop that every Windows session has.

#include <cstdio>
#include <string>
#include <windows.h>

#include "runtime/src/platform/platform.h"

namespace forms::detail {

namespace {

// The toolkit's words as it cannot find, or cannot load, the platform it was asked for.
constexpr std::string_view notFound = "Could not find the Qt platform plugin \"windows\"";
constexpr std::string_view notLoaded = "Could not load the Qt platform plugin \"windows\"";

std::wstring wide(std::string_view utf8)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length > 0 ? length : 0), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

} // namespace

// One platform only, which the toolkit starts by default: there is no session to tell apart.
const char* platformFor(int, char**, const Getenv&)
{
    return nullptr;
}

void choosePlatform(int, char**) { }

std::string_view defaultPlatform()
{
    return "windows";
}

// A program started on Windows has its desktop: there is no display to name.
std::optional<std::string> missingDisplay(int, char**, const Getenv&)
{
    return std::nullopt;
}

// The windows platform opens no display that could be missing; what fails there is its plugin,
// shipped beside the program (platforms\qwindows.dll), which a damaged or partial copy lacks.
std::string displayFailure(std::string_view message, const Getenv&)
{
    if (message.starts_with(notFound) || message.starts_with(notLoaded))
        return "its Windows platform plugin (platforms\\qwindows.dll, beside ivrandel.exe) is missing or damaged; "
               "installing the game again brings it back";
    return {};
}

// Windows steps no window's size: counting from 0 is exact.
SizeSteps sizeSteps()
{
    return SizeSteps::fromZero;
}

// Windows puts no limit on a process's address space that a player could lower: nothing to check.
std::uint64_t addressSpaceNeeded()
{
    return 0;
}

void tellStartFailure(std::string_view program, std::string_view line)
{
    std::fprintf(stderr, "%.*s: %.*s\n", int(program.size()), program.data(), int(line.size()), line.data());
    std::fflush(stderr);
    // The standard error of a program with windows goes nowhere on Windows: the player reads the
    // same line in a box titled with the program's name.
    const std::string said = std::string(program) + ": " + std::string(line);
    MessageBoxW(nullptr, wide(said).c_str(), wide(program).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

} // namespace forms::detail
