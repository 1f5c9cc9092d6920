// On Windows the toolkit's timers wake on the system's timer granularity, 15.6 ms unless a
// program asks for finer, so a 16 ms frame would come after 15.6 or 31.2 ms. A high-resolution
// waitable timer (Windows 10 1803 and later) takes the due time itself, to a tenth of a
// microsecond, and repeats at the frame by itself, as a timer file descriptor does on Linux
// (alarm/linux.cpp). Where the system has none, the toolkit's precise timer serves.

#include <QWinEventNotifier>
#include <algorithm>
#include <windows.h>

#include "runtime/src/alarm/alarm.h"

namespace forms::detail {

namespace {

constexpr long long msNs = 1'000'000;

class WaitableTimerAlarm : public Alarm {
public:
    WaitableTimerAlarm(HANDLE timer, std::function<void()> ring, long long frame)
        : timer_(timer)
        , frame_(frame)
        // The timer repeats only at whole milliseconds: a frame of another length is set afresh
        // each time.
        , period_(frame % msNs == 0 ? LONG(frame / msNs) : 0)
        , armed_(-frame)
        , notifier_(timer)
    {
        QObject::connect(&notifier_, &QWinEventNotifier::activated, [this, ring = std::move(ring)](HANDLE) {
            if (armed_ >= 0)
                ring();
        });
    }

    ~WaitableTimerAlarm() override
    {
        notifier_.setEnabled(false);
        CancelWaitableTimer(timer_);
        CloseHandle(timer_);
    }

    void set(long long due) override
    {
        // It repeats at the frame by itself: a pass whose next due time is the next frame on its
        // grid, as in a game in play, re-arms nothing.
        if (period_ && due == armed_ + frame_)
            return void(armed_ = due);
        // A negative time is relative, in units of 100 ns; the steady clock and the timer's own
        // run at the same rate, and the wait is at least one unit, so it never rings before.
        LARGE_INTEGER at;
        at.QuadPart = -std::max<long long>((due - steadyNow() + 99) / 100, 1);
        SetWaitableTimer(timer_, &at, period_, nullptr, nullptr, FALSE);
        armed_ = due;
    }

    void stop() override
    {
        // Cancelling leaves a timer that rang signalled, and the notifier may have seen it ring
        // already: the signal is taken here, and a ring that comes after the stop is let go.
        // Stopped, the alarm rings no more, as a timer file descriptor disarmed.
        CancelWaitableTimer(timer_);
        WaitForSingleObject(timer_, 0);
        armed_ = -frame_;
    }

private:
    const HANDLE timer_;
    const long long frame_;
    const LONG period_; // in milliseconds, 0 for none
    long long armed_; // the due time the timer is set for, when it is; negative when stopped
    QWinEventNotifier notifier_;
};

} // namespace

std::unique_ptr<Alarm> makeAlarm(std::function<void()> ring, long long frame)
{
    // An auto-reset timer: the wait that sees it ring resets it, and a ring missed while the
    // program was busy is served once, not once per period.
    const HANDLE timer
        = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer)
        return toolkitAlarm(std::move(ring));
    return std::make_unique<WaitableTimerAlarm>(timer, std::move(ring), frame);
}

} // namespace forms::detail
