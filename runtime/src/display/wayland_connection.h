#pragma once

// What the runtime uses of the toolkit's connection to the Wayland compositor
// (display/wayland_connection.cpp): the globals it binds there on an event queue of its own, the
// surface of a window, bringing a window forward by xdg-activation, and a window's xdg-shell
// toplevel, on which the runtime asks how a window is decorated (display/wayland_decoration.cpp).

#include <wayland-client.h>

class QWindow;
struct xdg_activation_v1;
struct xdg_toplevel;
struct zxdg_decoration_manager_v1;

namespace forms::detail {

struct WaylandConnection {
    wl_display* display = nullptr;
    wl_event_queue* queue = nullptr; // dispatched by the runtime, never by the toolkit
    wl_compositor* compositor = nullptr;
    wl_subcompositor* subcompositor = nullptr;
    wl_shm* shm = nullptr;
    bool offersActivation = false; // xdg-activation, whether or not the runtime binds it
    xdg_activation_v1* activation = nullptr; // bound where the toolkit gives the input serial
    // xdg-decoration, where the compositor may draw the windows' title bars itself.
    zxdg_decoration_manager_v1* decorations = nullptr;
};

// The connection, made on first use and kept for the life of the program, as the toolkit's is;
// nothing where the toolkit has no Wayland connection or the compositor offers neither
// subsurfaces nor shared memory.
const WaylandConnection* waylandConnection();

// Whether the compositor lets a program bring its own window forward (xdg-activation).
bool compositorActivates();

// Events on the runtime's queue that have arrived (releases of buffers, and the like).
void dispatchWaylandEvents();

// The window's surface, or nothing while the window has none.
wl_surface* surfaceOf(QWindow* window);

// The window's xdg-shell toplevel, or nothing while it has none (hidden, or on another shell).
xdg_toplevel* toplevelOf(QWindow* window);

// Asks the compositor to bring the window forward with a token tied to the last press the program
// received, as a compositor that guards against stolen focus wants; false where the runtime
// cannot ask (the toolkit gives no input serial, or the compositor offers no activation).
bool activateWithLastPress(QWindow* window);

} // namespace forms::detail
