#include "runtime/src/platform.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <string_view>
#include <wayland-client.h>

#include "runtime/form.h"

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

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool compositorActivates()
{
    // The toolkit keeps its connection to itself: a short one of our own reads the compositor's
    // list of protocols, once.
    static const bool offered = [] {
        wl_display* display = wl_display_connect(nullptr);
        if (!display)
            return false;
        bool found = false;
        static const wl_registry_listener listener = {
            .global =
                [](void* data, wl_registry*, uint32_t, const char* interface, uint32_t) {
                    if (std::strcmp(interface, "xdg_activation_v1") == 0)
                        *static_cast<bool*>(data) = true;
                },
            .global_remove = [](void*, wl_registry*, uint32_t) {},
        };
        wl_registry* registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &listener, &found);
        wl_display_roundtrip(display);
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
        return found;
    }();
    return offered;
}

void mapAgainUnlessActivated(QWidget& window, std::function<void()> mapAgain)
{
    // A compositor may refuse the activation that the toolkit asks for: mutter grants it only
    // for the serial of the press that began a click, where the toolkit asks with the serial of
    // the last input, the release, and then only marks the window as wanting attention. A window
    // that is still not active a moment later is mapped anew.
    constexpr int wait = 250; // ms; a granted activation comes within a few
    QTimer::singleShot(wait, &window, [&window, mapAgain = std::move(mapAgain)] {
        if (window.isVisible() && !window.isActiveWindow())
            mapAgain();
    });
}

bool ownTitleBar(const FormLayout& layout)
{
    return (!layout.minButton || !layout.maxButton) && onWayland();
}

} // namespace forms::detail
