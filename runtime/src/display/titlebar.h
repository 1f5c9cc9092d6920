#pragma once

// The title bar that the runtime draws itself, where the windowing system's decoration cannot
// leave out a button that the window must not offer (display/titlebar.cpp).

class QMainWindow;
class QWidget;

namespace forms {
struct FormLayout;
}

namespace forms::detail {

// Gives the window its own title bar, above the menu bar and the client area, and returns it.
QWidget& addTitleBar(QMainWindow& window, const FormLayout& layout);

// Shows or hides the window's own title bar (where the compositor draws one of its own), the menu
// bar and the client area moving up into its place or back down.
void showTitleBar(QWidget& bar, bool shown);

} // namespace forms::detail
