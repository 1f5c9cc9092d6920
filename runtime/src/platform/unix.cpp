// The platform of a Unix desktop session: X11 or Wayland, named by the session's variables.

#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/src/platform/platform.h"

namespace forms::detail {

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;

// The toolkit's own words as its X11 and Wayland platforms fail to open their display.
constexpr std::string_view xFailed = "could not connect to display";
constexpr std::string_view waylandFailed = "Failed to create wl_display";

std::string noDisplay(const Getenv& env)
{
    return env("DISPLAY") ? "no display to open a window on (DISPLAY is empty)"
                          : "no display to open a window on (DISPLAY is not set)";
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view blank = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blank);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

} // namespace

const char* platformFor(int argc, char** argv, const Getenv& env)
{
    const char* requested = env("QT_QPA_PLATFORM");
    if (requested && *requested)
        return nullptr;
    const char* socket = env("WAYLAND_DISPLAY");
    const char* session = env("XDG_SESSION_TYPE");
    const char* chosen
        = (socket && *socket) || (session && std::string_view(session) == "wayland") ? "wayland;xcb" : "xcb";
    // The toolkit reads its command line with this choice as the platform asked for so far.
    return platformOption(argc, argv, chosen) ? nullptr : chosen;
}

void choosePlatform(int argc, char** argv)
{
    // Should the variable not be set (no memory), the toolkit starts its default, X11, which plays
    // in a Wayland session too.
    if (const char* platform = platformFor(argc, argv))
        setenv("QT_QPA_PLATFORM", platform, 1);
}

std::string_view defaultPlatform()
{
    return "xcb";
}

std::optional<std::string> missingDisplay(int argc, char** argv, const Getenv& env)
{
    if (env("QT_QPA_PLATFORM") || env("DISPLAY") || env("WAYLAND_DISPLAY")
        || platformOption(argc, argv, defaultPlatform()))
        return std::nullopt;
    return noDisplay(env);
}

std::string displayFailure(std::string_view message, const Getenv& env)
{
    if (message.starts_with(xFailed)) {
        const std::string_view display = trimmed(message.substr(xFailed.size()));
        if (display.empty())
            return noDisplay(env);
        return "cannot open the X display \"" + std::string(display)
            + "\": no X server answers there, or the name is malformed";
    }
    if (message.starts_with(waylandFailed)) {
        const char* wayland = env("WAYLAND_DISPLAY");
        return "cannot connect to the Wayland display \"" + std::string(wayland && *wayland ? wayland : "wayland-0")
            + "\": no compositor answers there";
    }
    return {};
}

SizeSteps sizeSteps()
{
    // Qt 6.4 gives an X11 window manager a base size of 0 beside the size increment; Qt 6.8 and
    // 6.11 give none. Which release between them changed it is not known here, so every release
    // after 6.4 is taken to give none (IVRANDEL_BASE_SIZE_GIVEN, set by the build): where one
    // still gives 0, a window is at most a step larger.
#if IVRANDEL_BASE_SIZE_GIVEN
    return SizeSteps::fromZero;
#else
    return SizeSteps::fromZeroOrMinimum;
#endif
}

std::uint64_t addressSpaceNeeded()
{
    // A session with the bridge to assistive technology on, every window opened, a catch and a
    // defeat: the lowest limit that plays without a failed allocation is about 350 MiB on X11
    // (the shared-memory segments of the windows' pictures, the threads' stacks). On Wayland it is
    // about 600 MiB with a toolkit that loads the graphics library and its software renderer to
    // draw its title bars (Qt 6.4); one that loads them only for a window drawn with OpenGL (Qt 6.8
    // and later, IVRANDEL_WAYLAND_WITHOUT_OPENGL, set by the build) plays the game within 512 MiB
    // on weston and mutter, the bridge to assistive technology on. Thread arenas of the allocator,
    // which reserve far more, make do with less when the limit is near.
#if IVRANDEL_WAYLAND_WITHOUT_OPENGL
    return 512 * MiB;
#else
    return 768 * MiB;
#endif
}

} // namespace forms::detail
