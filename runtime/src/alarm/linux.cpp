// On Linux a timer file descriptor takes the due time itself, to the nanosecond, on the same
// steady clock as the scheduler's, and repeats at the frame by itself.

#include <QSocketNotifier>
#include <algorithm>
#include <sys/timerfd.h>
#include <unistd.h>

#include "runtime/src/alarm/alarm.h"

namespace forms::detail {

namespace {

class TimerFdAlarm : public Alarm {
public:
    TimerFdAlarm(int fd, std::function<void()> ring, long long frame)
        : fd_(fd)
        , frame_(frame)
        , armed_(-frame)
        , notifier_(fd, QSocketNotifier::Read)
    {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this, ring = std::move(ring)] {
            unsigned long long expirations = 0;
            if (read(fd_, &expirations, sizeof expirations) == sizeof expirations)
                ring();
        });
    }

    ~TimerFdAlarm() override { close(fd_); }

    void set(long long due) override
    {
        // It repeats at the frame by itself: a pass whose next due time is the next frame on its
        // grid, as in a game in play, re-arms nothing.
        if (due == armed_ + frame_)
            return void(armed_ = due);
        itimerspec at{};
        at.it_value.tv_sec = std::max(due, 1LL) / 1'000'000'000;
        at.it_value.tv_nsec = std::max(due, 1LL) % 1'000'000'000;
        at.it_interval.tv_nsec = frame_;
        timerfd_settime(fd_, TFD_TIMER_ABSTIME, &at, nullptr);
        armed_ = due;
    }

    void stop() override
    {
        const itimerspec off{};
        timerfd_settime(fd_, 0, &off, nullptr);
        armed_ = -frame_;
    }

private:
    const int fd_;
    const long long frame_;
    long long armed_; // the due time the descriptor is set for, when it is
    QSocketNotifier notifier_;
};

} // namespace

std::unique_ptr<Alarm> makeAlarm(std::function<void()> ring, long long frame)
{
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return toolkitAlarm(std::move(ring));
    return std::make_unique<TimerFdAlarm>(fd, std::move(ring), frame);
}

} // namespace forms::detail
