#pragma once

// The title bar that the runtime draws itself, where the windowing system's decoration cannot
// leave out a button that the window must not offer (display/titlebar.cpp).

class QWidget;

namespace forms::detail {

struct WindowTraits;

// Gives the window its own title bar, above the menu bar and the client area, with the buttons
// its traits ask for, and returns it.
QWidget& addTitleBar(QWidget& window, const WindowTraits& traits);

// Shows or hides the window's own title bar (where the compositor draws one of its own), the menu
// bar and the client area moving up into its place or back down.
void showTitleBar(QWidget& bar, bool shown);

} // namespace forms::detail
