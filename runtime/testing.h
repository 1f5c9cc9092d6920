#pragma once

#include <functional>
#include <string>

namespace forms::testing {

// Seams for tests: the message box and the end of the program can be observed and answered,
// and the timers run on a manual clock.

struct MessageBoxCall {
    std::string prompt;
    int style;
    std::string title;
};

// While set, a message box calls this instead of opening; its result is the box's answer.
void setMessageBoxHandler(std::function<int(const MessageBoxCall&)> handler);
// While set, the end of the program closes every window and calls this with the exit status
// instead of leaving the event loop.
void setEndHandler(std::function<void(int status)> handler);

// Switches the timers to a manual clock that only advance() moves, and back.
void useManualClock(bool manual);
// Moves the manual clock on by ms milliseconds, serving every tick due on the way in order.
void advance(long long ms);
// Moves the manual clock on without serving anything, as a program that stalls; the next
// advance() serves what fell due meanwhile.
void stall(long long ms);
// How many timers the scheduler is serving now: the enabled timers of loaded windows.
int activeTimers();
// Calls the observer at each wake-up of the real clock's scheduler with the earliest due time
// and the time of waking (in nanoseconds on a steady clock) and the number of ticks served; for
// measuring, not for tests.
void observeWakeUps(std::function<void(long long due, long long woke, int served)> observer);
// Runs code as the runtime runs a handler: an error takes its course, end() unwinds it.
void invoke(const std::function<void()>& code);

} // namespace forms::testing
