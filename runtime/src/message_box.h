#pragma once

// The message box (message_box.cpp) stands over the window that the pointer last moved over, as
// its own window, so that the compositor or window manager keeps it above that window.

namespace forms::detail {

// From now on, for the life of the program, the pointer is watched for that.
void watchPointer();

} // namespace forms::detail
