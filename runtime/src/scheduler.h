#pragma once

// The timers' scheduler (scheduler.cpp).

namespace forms {
class Timer;
}

namespace forms::detail {

void schedule(Timer& timer);
void unschedule(Timer& timer);
void pauseTimers(bool paused);
// True while the ticks of timers are being served: what changes then is the program's animation.
bool servingTimers();

// While one lives, the timers enabled take their fresh interval from one reading of the clock,
// as those of a pass take it from the pass's due time: the timers that a window's load enables
// fall due together.
class OneReading {
public:
    OneReading();
    ~OneReading();
    OneReading(const OneReading&) = delete;
    OneReading& operator=(const OneReading&) = delete;
};

} // namespace forms::detail
