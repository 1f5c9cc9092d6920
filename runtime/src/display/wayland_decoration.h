#pragma once

// Who draws the title bar of a window that has the runtime's own, on Wayland
// (display/wayland_decoration.cpp).

class QWidget;

namespace forms::detail {

// From the window's first show on, asks the compositor at each show to leave the window's
// decoration to it, and hides the runtime's title bar `bar` while the compositor draws one all the
// same (a tiling compositor decorates its tiles whatever a window asks). Only where the compositor
// offers xdg-decoration: elsewhere the bar stays as it is.
void followDecoration(QWidget& window, QWidget& bar);

} // namespace forms::detail
