#pragma once

// What the files of the X11 display share: the toolkit's connection to the X server, the atoms
// the display names, and what the display (x11.cpp) asks of the picture boxes that the server
// draws (x11_boxes.cpp) and of the server's events, read once for every listener (x11_events.cpp):
// the pointer's motions and the windows destroyed by another client.

#include <QPointF>
#include <QRect>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

#include "display.h"

class QWidget;

namespace forms::detail::x11 {

// The toolkit's connection, set as the display is made; null where the toolkit gives none.
extern xcb_connection_t* connection;

// The atoms that the display names, interned at once when it is made.
struct Atoms {
    xcb_atom_t allowedActions = XCB_ATOM_NONE; // _NET_WM_ALLOWED_ACTIONS
    xcb_atom_t maximiseHorizontally = XCB_ATOM_NONE; // _NET_WM_ACTION_MAXIMIZE_HORZ
};
extern Atoms atoms;
void internAtoms();

// The picture boxes, drawn by the X server from the window's first flush on: what a window keeps
// for them, made for a window that has any.
std::unique_ptr<WindowData> serverBoxes(DisplayWindow& window);
// The display hooks of display.h, for a window given serverBoxes' data (or none).
void serverBoxesShown(DisplayWindow& window);
void serverBoxesFlushed(DisplayWindow& window);
bool serverDrawsBoxes(const DisplayWindow& window);
// For a window whose boxes the server draws.
void serverBoxMoved(DisplayWindow& window, const Piece& box, const QRect& before);
// Sends the requests that wait in the connection's buffer.
void send();

// The X server's events, read before the toolkit from readEvents() on, for the life of the
// program: each pointer motion over the program's windows (for devicePointer, the display hook of
// display.h), and each window of the program that another client destroys (told to the runtime
// by windowGone).
void readEvents();
std::optional<DevicePosition> devicePointer(const QWidget& widget, QPointF inWindow, quint64 time);

} // namespace forms::detail::x11
