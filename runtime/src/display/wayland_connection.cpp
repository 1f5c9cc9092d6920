// The toolkit keeps its connection to the compositor to itself but for its native interface,
// which gives the connection and a window's surface (a public interface since Qt 6.5 and 6.9,
// before that the platform abstraction's). The runtime binds what it needs on that connection with
// an event queue of its own, which it dispatches itself, so that the toolkit never sees its events.

#include <QGuiApplication>
#include <QWindow>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <string>

#include "wayland_connection.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"

// The toolkit's public Wayland interface: the connection and the last input serial since 6.5, a
// window's surface as its id since 6.9.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0) && QT_CONFIG(wayland)
#define IVRANDEL_QT_WAYLAND_APPLICATION 1
#endif
#if QT_VERSION >= QT_VERSION_CHECK(6, 9, 0)
#define IVRANDEL_QT_SURFACE_ID 1
#endif

namespace forms::detail {

namespace {

wl_display* toolkitDisplay()
{
#ifdef IVRANDEL_QT_WAYLAND_APPLICATION
    if (auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>())
        return wayland->display();
    return nullptr;
#else
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
#endif
}

void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    auto* c = static_cast<WaylandConnection*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4)
        c->compositor = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_subcompositor_interface.name) == 0)
        c->subcompositor
            = static_cast<wl_subcompositor*>(wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        c->offersActivation = true;
#ifdef IVRANDEL_QT_WAYLAND_APPLICATION
        c->activation
            = static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
#endif
    } else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0)
        c->decorations = static_cast<zxdg_decoration_manager_v1*>(
            wl_registry_bind(registry, name, &zxdg_decoration_manager_v1_interface, 1));
}

WaylandConnection* connect()
{
    wl_display* display = toolkitDisplay();
    if (!display)
        return nullptr;
    auto* c = new WaylandConnection{.display = display, .queue = wl_display_create_queue(display)};
    // A registry on our own queue: the toolkit's queue never sees its events.
    auto* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), c->queue);
    wl_registry* registry = wl_display_get_registry(wrapped);
    wl_proxy_wrapper_destroy(wrapped);
    static const wl_registry_listener listener = {
        .global = announced,
        .global_remove = [](void*, wl_registry*, uint32_t) {},
    };
    wl_registry_add_listener(registry, &listener, c);
    const bool answered = wl_display_roundtrip_queue(display, c->queue) >= 0;
    wl_registry_destroy(registry);
    if (!answered) {
        delete c;
        return nullptr;
    }
    return c;
}

} // namespace

const WaylandConnection* waylandConnection()
{
    static WaylandConnection* const made = connect();
    return made;
}

bool compositorActivates()
{
    const WaylandConnection* c = waylandConnection();
    return c && c->offersActivation;
}

void dispatchWaylandEvents()
{
    if (const WaylandConnection* c = waylandConnection())
        wl_display_dispatch_queue_pending(c->display, c->queue);
}

wl_surface* surfaceOf(QWindow* window)
{
    if (!window || !window->handle())
        return nullptr;
#ifdef IVRANDEL_QT_SURFACE_ID
    return reinterpret_cast<wl_surface*>(window->winId());
#else
    return static_cast<wl_surface*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("surface", window));
#endif
}

xdg_toplevel* toplevelOf(QWindow* window)
{
    // The toolkit's xdg-shell integration names it among a window's resources, in every version.
    if (!window || !window->handle())
        return nullptr;
    return static_cast<xdg_toplevel*>(
        QGuiApplication::platformNativeInterface()->nativeResourceForWindow("xdg_toplevel", window));
}

bool activateWithLastPress(QWindow* window)
{
#ifdef IVRANDEL_QT_WAYLAND_APPLICATION
    const WaylandConnection* c = waylandConnection();
    auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
    wl_surface* surface = surfaceOf(window);
    if (!c || !c->activation || !wayland || !surface)
        return false;
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(c->activation);
    // The press that the program last received, on the window that had it: the compositor grants
    // the activation to the program that the player is using.
    if (wl_seat* seat = wayland->lastInputSeat(); seat && wayland->lastInputSerial())
        xdg_activation_token_v1_set_serial(token, wayland->lastInputSerial(), seat);
    if (wl_surface* focused = surfaceOf(QGuiApplication::focusWindow()))
        xdg_activation_token_v1_set_surface(token, focused);
    std::string granted;
    bool done = false;
    static const xdg_activation_token_v1_listener listener = {
        .done =
            [](void* data, xdg_activation_token_v1*, const char* text) {
                auto* answer = static_cast<std::pair<std::string*, bool*>*>(data);
                *answer->first = text;
                *answer->second = true;
            },
    };
    std::pair<std::string*, bool*> answer{&granted, &done};
    xdg_activation_token_v1_add_listener(token, &listener, &answer);
    xdg_activation_token_v1_commit(token);
    // The token comes at once, whether the compositor will honour it or not.
    wl_display_roundtrip_queue(c->display, c->queue);
    xdg_activation_token_v1_destroy(token);
    if (!done)
        return false;
    xdg_activation_v1_activate(c->activation, granted.c_str(), surface);
    wl_display_flush(c->display);
    return true;
#else
    (void)window;
    return false;
#endif
}

} // namespace forms::detail
