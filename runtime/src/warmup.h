#pragma once

#include <thread>

namespace forms::detail {

// Made once the toolkit is up, before the first window loads: two slow steps of the toolkit that
// the first window waits for, taken side by side instead of one after the other.
// - The connection to the session bus, on a thread of its own. The toolkit makes it for assistive
//   technology as soon as the first window's controls appear, and waits for it there; without a
//   bus address in the environment it first starts dbus-launch to find one.
// - Meanwhile, on the GUI thread, the font of the menu bar, whose height sets the first window's:
//   the first use of a font reads the whole font configuration and the list of fonts.
// Nothing here changes what the program does: each step is one that the toolkit takes anyway, and
// finds done when it comes to it.
class Warmup {
public:
    Warmup();
    ~Warmup();
    Warmup(const Warmup&) = delete;
    Warmup& operator=(const Warmup&) = delete;

    // Once the first window is shown: the thread is done with.
    void finish();

private:
    std::thread bus_;
};

// Connects to the session bus on a thread of its own (warmup_bus.cpp). Where the toolkit is built
// without D-Bus (on Windows), there is no bus to reach and no thread (warmup_no_bus.cpp).
std::thread connectSessionBus();

} // namespace forms::detail
