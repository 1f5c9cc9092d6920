#pragma once

// Controls and their widgets: built and torn down as their window loads and unloads, and brought
// up to date in batches (controls_widgets.cpp).

namespace forms {
class Control;
}

namespace forms::detail {

struct Window;

// Builds and tears down a control's widgets as its window loads and unloads.
void realise(Control& control, Window& window);
void unrealise(Control& control);

// While a batch lives, changes to the places, sizes, visibility and texts of labels, images,
// picture boxes and buttons are noted, and applied once when the outermost batch ends: a handler,
// or a pass of the timers, moves each control at most once. applyChanges() applies what is noted
// at once, before anything that lets the toolkit paint in the middle of a batch.
struct Batch {
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
};
void applyChanges();
// For a message box: applies what is noted, and lets handlers that run in the box's own loop apply
// their changes as they end, while the handler that opened the box waits.
struct Unbatched {
    Unbatched();
    ~Unbatched();
    Unbatched(const Unbatched&) = delete;
    Unbatched& operator=(const Unbatched&) = delete;
    int held;
};

} // namespace forms::detail
