#pragma once

// Where the program runs: the windowing platform it asks the toolkit for, and what that platform
// offers a window (its decoration, bringing it forward).

#include <cstdlib>
#include <functional>

class QMainWindow;
class QWidget;

namespace forms {
struct FormLayout;
}

namespace forms::detail {

using Getenv = std::function<const char*(const char*)>;

// The toolkit platform for this session: native Wayland in a Wayland session (X11 through
// XWayland only if the Wayland platform cannot start), X11 otherwise. Null when the user chose
// one (QT_QPA_PLATFORM, or -platform on the command line): theirs wins.
const char* platformFor(int argc, char** argv, const Getenv& env = std::getenv);

// Asks the toolkit for platformFor()'s choice; call before the application object exists.
void choosePlatform(int argc, char** argv);

// Whether the platform is Wayland, where windows know neither their place nor whether they
// were minimised.
bool onWayland();

// Whether the Wayland compositor lets a program bring its own window forward (xdg-activation).
bool compositorActivates();

// For a shown window just asked to come forward on a compositor that offers activation: maps it
// anew (mapAgain) if the compositor did not make it active after all.
void mapAgainUnlessActivated(QWidget& window, std::function<void()> mapAgain);

// Whether the runtime draws the window's title bar itself: on Wayland, for a window without a
// minimise or a maximise button, which the toolkit's own decoration would draw anyway.
bool ownTitleBar(const FormLayout& layout);

// Gives the window its own title bar, above the menu bar and the client area.
void addTitleBar(QMainWindow& window, const FormLayout& layout);

} // namespace forms::detail
