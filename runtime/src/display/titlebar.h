#pragma once

// The title bar that the runtime draws itself, where the windowing system's decoration cannot
// leave out a button that the window must not offer (display/titlebar.cpp).

class QMainWindow;

namespace forms {
struct FormLayout;
}

namespace forms::detail {

// Gives the window its own title bar, above the menu bar and the client area.
void addTitleBar(QMainWindow& window, const FormLayout& layout);

} // namespace forms::detail
