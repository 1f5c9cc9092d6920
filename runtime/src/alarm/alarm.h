#pragma once

// What wakes the timers' scheduler at the next due time, a time in nanoseconds on the steady
// clock: the system's alarm where it has one that takes such a time (alarm/linux.cpp), else the
// toolkit's timer (alarm/toolkit.cpp).

#include <functional>
#include <memory>

namespace forms::detail {

class Alarm {
public:
    Alarm() = default;
    Alarm(const Alarm&) = delete;
    Alarm& operator=(const Alarm&) = delete;
    virtual ~Alarm() = default;

    // Rings once at the due time (and, for an alarm that repeats by itself, every frame after it
    // until set again or stopped).
    virtual void set(long long due) = 0;
    virtual void stop() = 0;
};

// The alarm of this system; frame is the scheduler's shortest period, in nanoseconds. Made when
// the toolkit is up: it rings through its event loop.
std::unique_ptr<Alarm> makeAlarm(std::function<void()> ring, long long frame);

// The toolkit's timer, on any system.
std::unique_ptr<Alarm> toolkitAlarm(std::function<void()> ring);

// The steady clock, in nanoseconds: the clock of the kernel's timers too.
long long steadyNow();

} // namespace forms::detail
