#pragma once

// The picture boxes of a window on Wayland, drawn by the compositor (wayland_boxes.cpp).

#include <memory>

#include "display.h"

namespace forms::detail {

// What the window keeps for its boxes, if it has any and the compositor can draw them.
std::unique_ptr<WindowData> compositorBoxes(DisplayWindow& window);
// The display hooks of display.h, for a window given compositorBoxes' data.
void compositorBoxesShown(DisplayWindow& window);
void compositorBoxesFlushed(DisplayWindow& window);
bool compositorDrawsBoxes(const DisplayWindow& window);
void compositorBoxMoved(DisplayWindow& window, const Piece& box);
void compositorBoxesSend();

} // namespace forms::detail
