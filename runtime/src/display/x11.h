#pragma once

// What the files of the X11 display share: the toolkit's connection to the X server, and what the
// display (display/x11.cpp) asks of the picture boxes that the server draws
// (display/x11_boxes.cpp), of the pointer's motions (display/x11_input.cpp) and of the watch for
// windows destroyed by another client (display/x11_gone.cpp).

#include <QAbstractNativeEventFilter>
#include <QPointF>
#include <QRect>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

#include "runtime/src/scaled.h"

class QWidget;

namespace forms::detail {
struct Window;
struct WindowData;
} // namespace forms::detail

namespace forms::detail::x11 {

// The toolkit's connection, set as the display is made; null where the toolkit gives none.
extern xcb_connection_t* connection;

// The picture boxes, drawn by the X server from the window's first flush on: what a window keeps
// for them, made for a window that has any.
std::unique_ptr<WindowData> serverBoxes(Window& window);
// The display hooks of display.h, for a window given serverBoxes' data (or none).
void serverBoxesShown(Window& window);
void serverBoxesFlushed(Window& window);
bool serverDrawsBoxes(const Window& window);
// For a window whose boxes the server draws.
void serverBoxMoved(Window& window, const QRect& before, const QRect& now);
// Sends the requests that wait in the connection's buffer.
void send();

// The pointer: each motion over the program's windows is read from the X server's events from
// readMotions() on, and devicePointer is the display hook of display.h.
void readMotions();
std::optional<DevicePosition> devicePointer(const QWidget& widget, QPointF inWindow, quint64 time);

// The windows of the program that another client destroys are watched from watchGone() on, for
// as long as the display keeps what it returns.
std::unique_ptr<QAbstractNativeEventFilter> watchGone();

} // namespace forms::detail::x11
