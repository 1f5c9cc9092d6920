#pragma once

class QWidget;

namespace forms::detail {

// A window of ours destroyed from outside (by xkill's kin, `xdotool windowclose`, a window
// manager's "destroy"): the display says so, once the event loop is free again, and the runtime
// treats it as closed. A message box counts as answered; a form's window is unloaded as if closed,
// its Unload handler told (it cannot keep a window that is gone), so that it opens again when
// asked.
void windowGone(QWidget* window);

// Starts watching for such ends, where the display tells of them (X11).
void watchGoneWindows();

} // namespace forms::detail
