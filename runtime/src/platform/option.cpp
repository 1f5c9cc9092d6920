// The toolkit's -platform option, read as the toolkit reads it as it starts (Qt's
// QGuiApplication), so that the program and the toolkit never disagree on the platform asked for.

#include <algorithm>
#include <array>
#include <string_view>

#include "runtime/src/platform/platform.h"

namespace forms::detail {

const char* platformOption(int argc, char** argv, std::string_view asked)
{
    // The toolkit's other options that take the next argument as their value, whatever it is.
    constexpr std::array<std::string_view, 5> valued{
        "-platformpluginpath", "-platformtheme", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon"};
    // Their X11 names, taken only while the platform asked for is X11's.
    constexpr std::array<std::string_view, 3> valuedOnX11{"-geometry", "-title", "-icon"};
    const char* chosen = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i] || argv[i][0] != '-')
            continue;
        std::string_view arg = argv[i];
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        const bool onX11 = (chosen ? std::string_view(chosen) : asked).starts_with("xcb");
        if (arg == "-platform") {
            if (++i < argc)
                chosen = argv[i];
        } else if (std::find(valued.begin(), valued.end(), arg) != valued.end()
            || (onX11 && std::find(valuedOnX11.begin(), valuedOnX11.end(), arg) != valuedOnX11.end())) {
            ++i;
        }
    }
    return chosen;
}

} // namespace forms::detail
