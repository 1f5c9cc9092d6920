#pragma once

#include <latch>
#include <thread>

namespace forms::detail {

// Slow first steps of the toolkit that the first window waits for, taken on threads of their own
// while the toolkit starts and the window loads, instead of one after the other on the GUI thread.
// - The font configuration (fontconfig, where the toolkit uses it): the first text of the first
//   window reads every file of it, before the toolkit is even up; then, once it is, the toolkit's
//   list of fonts is built from it. A first use of a font on the GUI thread meanwhile waits for
//   the list under the toolkit's own lock, and finds it built.
// - The connection to the session bus. The toolkit makes it for assistive technology as soon as
//   the first window's controls appear, and waits for it there; without a bus address in the
//   environment it first starts dbus-launch to find one.
// Nothing here changes what the program does: each step is one that the toolkit takes anyway, and
// finds done when it comes to it.
class Warmup {
public:
    // Before the toolkit starts.
    Warmup();
    ~Warmup();
    Warmup(const Warmup&) = delete;
    Warmup& operator=(const Warmup&) = delete;

    // Once the toolkit is up, before the first window loads.
    void toolkitUp();
    // Once the first window is shown: the threads are done with.
    void finish();

private:
    std::latch up_{1};
    bool built_ = false; // the toolkit came up: the font list can be built
    std::thread fonts_;
    std::thread bus_;
};

} // namespace forms::detail
