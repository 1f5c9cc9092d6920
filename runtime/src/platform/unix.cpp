// The platform of a Unix desktop session: X11 or Wayland, named by the session's variables.

#include <QByteArray>
#include <string_view>

#include "runtime/src/platform/platform.h"

namespace forms::detail {

const char* platformFor(int argc, char** argv, const Getenv& env)
{
    const char* requested = env("QT_QPA_PLATFORM");
    if (requested && *requested)
        return nullptr;
    // The toolkit takes its own options with one dash or two, the value apart or after "=".
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        if (arg == "-platform" || arg.starts_with("-platform="))
            return nullptr;
    }
    const char* socket = env("WAYLAND_DISPLAY");
    const char* session = env("XDG_SESSION_TYPE");
    if ((socket && *socket) || (session && std::string_view(session) == "wayland"))
        return "wayland;xcb";
    return "xcb";
}

void choosePlatform(int argc, char** argv)
{
    if (const char* platform = platformFor(argc, argv))
        qputenv("QT_QPA_PLATFORM", platform);
}

bool displayNamed(const Getenv& env)
{
    return env("QT_QPA_PLATFORM") || env("DISPLAY") || env("WAYLAND_DISPLAY");
}

} // namespace forms::detail
