#pragma once

// The picture boxes of a window on Wayland, drawn by the compositor (display/wayland_boxes.cpp).

#include <QRect>
#include <memory>

namespace forms {
class Control;
}

namespace forms::detail {

struct Window;
struct WindowData;

// What the window keeps for its boxes, if it has any and the compositor can draw them.
std::unique_ptr<WindowData> compositorBoxes(Window& window);
// The display hooks of display.h, for a window given compositorBoxes' data.
void compositorBoxesShown(Window& window);
void compositorBoxesFlushed(Window& window);
bool compositorDrawsBoxes(const Window& window);
void compositorBoxMoved(Window& window, Control& box, const QRect& now);
void compositorBoxesSend();

} // namespace forms::detail
