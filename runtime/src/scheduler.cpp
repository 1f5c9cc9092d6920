#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <climits>
#include <vector>

#ifdef __linux__
#include <QSocketNotifier>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

#include "runtime/src/native.h"
#include "runtime/testing.h"

// One scheduler serves every timer of the program from a single toolkit timer, re-armed for the
// next due tick and stopped while no timer is enabled. An Interval below 16 ms ticks every 16 ms,
// the cadence of common desktop timers, for which the game's speeds were made.
//
// The order of service: timers are served in order of due time, and timers due together most
// recently enabled first; timers enabled by a window's load count as enabled in layout order, so
// the last declared is served first. A ball's direction timer, enabled by its bounce controller,
// thus moves the ball before the controller looks at it again: the controller never sees a ball
// that a due step has not moved yet, and a ball turned at a limit takes its first step in its new
// direction on the very next frame.
//
// A fresh interval, from enabling a timer during a pass, counts from the time that the pass
// serves (its due time), not from the moment it happened to run, and due times are kept in
// nanoseconds: every 16 ms timer stays on one grid and the program wakes once a frame. A timer
// served late ticks once, not once per missed period, so a stalled program does not catch up in
// a burst; it keeps its grid. Writing True to an enabled timer changes nothing (the property
// reports no change); disabling stops it at once, also when it was due later in the same pass.

namespace forms::detail {

namespace {

constexpr long long msNs = 1'000'000;
constexpr long long floorMs = 16;

std::vector<Timer*> active; // enabled timers of loaded windows
unsigned long long enablings = 0;
bool manual = false;
long long manualNow = 0;
long long passTime = -1; // during a pass, the due time it serves; enabling then starts from it
int paused = 0;
std::function<void(long long, long long, int)> wakeObserver;

// The steady clock, in nanoseconds: the clock of the kernel's timers too.
long long clockNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long long now()
{
    if (passTime >= 0)
        return passTime;
    return manual ? manualNow : clockNow();
}

long long period(const Timer& t)
{
    return std::max<long long>(t.Interval.stored(), floorMs) * msNs;
}

long long nextDue()
{
    long long next = LLONG_MAX;
    for (const Timer* t : active)
        next = std::min(next, t->due);
    return next;
}

void rearm();

// Serves every tick due at or before the time given, pass by pass: one pass for each due time,
// earliest first. Returns how many ticks it served.
int serve(long long at)
{
    int served = 0;
    // A timer a whole period late or more ticks once, at the last point of its grid.
    for (Timer* t : active)
        if (t->due <= at - period(*t))
            t->due += (at - t->due) / period(*t) * period(*t);
    const long long outer = passTime;
    // A ball that two timers move in one pass moves once on the screen.
    Batch batch;
    std::vector<Timer*> due;
    for (;;) {
        const long long pass = nextDue();
        if (pass > at)
            break;
        due.clear();
        for (Timer* t : active)
            if (t->due == pass)
                due.push_back(t);
        std::sort(due.begin(), due.end(), [](const Timer* a, const Timer* b) { return a->enabling > b->enabling; });
        passTime = pass;
        for (Timer* t : due) {
            // An earlier handler of this pass may have disabled it, or enabled it afresh.
            if (!t->scheduled || t->due != pass)
                continue;
            t->due = pass + period(*t);
            ++served;
            dispatch(t->onTimer);
        }
    }
    passTime = outer;
    return served;
}

void wake()
{
    const long long woke = clockNow();
    const long long due = nextDue();
    const int served = serve(woke);
    if (wakeObserver)
        wakeObserver(due, woke, served);
    rearm();
    // Paint what the pass changed now, in this wake-up of the event loop, rather than in another
    // one that the toolkit's posted repaint request would cost. Only when it changed something
    // that the toolkit paints: asked for nothing, the toolkit would still wake its loop once more.
    if (takeRepaintsAsked())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// What wakes the scheduler at the next due time. The toolkit's timers count whole milliseconds
// from whenever they are started, so a pass that ends a little later each frame would wake a
// little later each frame, then a millisecond early, a saw-tooth around the grid; on Linux a
// timer file descriptor takes the due time itself, to the nanosecond, on the same steady clock.
class Alarm {
public:
    Alarm()
    {
#ifdef __linux__
        fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ >= 0) {
            notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read);
            QObject::connect(notifier_, &QSocketNotifier::activated, [this] {
                unsigned long long expirations = 0;
                if (read(fd_, &expirations, sizeof expirations) == sizeof expirations)
                    wake();
            });
            return;
        }
#endif
        timer_ = new QTimer;
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, [] { wake(); });
    }

    void set(long long due)
    {
#ifdef __linux__
        if (fd_ >= 0) {
            // It repeats at the frame by itself: a pass whose next due time is the next frame on
            // its grid, as in a game in play, re-arms nothing.
            if (due == armed_ + frame)
                return void(armed_ = due);
            itimerspec at{};
            at.it_value.tv_sec = std::max(due, 1LL) / 1'000'000'000;
            at.it_value.tv_nsec = std::max(due, 1LL) % 1'000'000'000;
            at.it_interval.tv_nsec = frame;
            timerfd_settime(fd_, TFD_TIMER_ABSTIME, &at, nullptr);
            armed_ = due;
            return;
        }
#endif
        // Rounded up to whole milliseconds, so that the wake-up never comes before the due time
        // and finds nothing to serve.
        const long long wait = due - clockNow();
        timer_->start(int(std::clamp<long long>((wait + msNs - 1) / msNs, 0, 1 << 30)));
    }

    void stop()
    {
#ifdef __linux__
        if (fd_ >= 0) {
            const itimerspec off{};
            timerfd_settime(fd_, 0, &off, nullptr);
            armed_ = -frame;
            return;
        }
#endif
        timer_->stop();
    }

private:
    static constexpr long long frame = floorMs * msNs;
    int fd_ = -1;
    long long armed_ = -frame; // the due time the descriptor is set for, when it is
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_ = nullptr;
};

// Made on first use, when the toolkit is up, and kept for the life of the program.
Alarm& alarm()
{
    static Alarm* a = new Alarm;
    return *a;
}

void rearm()
{
    if (manual || paused > 0 || active.empty()) {
        if (!manual)
            alarm().stop();
        return;
    }
    alarm().set(nextDue());
}

} // namespace

void schedule(Timer& timer)
{
    if (timer.Interval.stored() <= 0) {
        unschedule(timer);
        return;
    }
    timer.due = now() + period(timer);
    if (!timer.scheduled) {
        timer.scheduled = true;
        timer.enabling = ++enablings;
        active.push_back(&timer);
    }
    if (passTime < 0)
        rearm();
}

void unschedule(Timer& timer)
{
    if (!timer.scheduled)
        return;
    timer.scheduled = false;
    active.erase(std::remove(active.begin(), active.end(), &timer), active.end());
    if (passTime < 0)
        rearm();
}

void pauseTimers(bool pause)
{
    paused += pause ? 1 : -1;
    rearm();
}

bool servingTimers()
{
    return passTime >= 0;
}

} // namespace forms::detail

namespace forms::testing {

void useManualClock(bool on)
{
    using namespace detail;
    if (on && !manual) {
        alarm().stop();
        manualNow = 0;
        for (Timer* t : active)
            t->due = period(*t);
    }
    manual = on;
    if (!on)
        for (Timer* t : active)
            t->due = clockNow() + period(*t);
    rearm();
}

void advance(long long ms)
{
    using namespace detail;
    const long long target = manualNow + ms * msNs;
    for (;;) {
        const long long next = nextDue();
        if (next > target)
            break;
        manualNow = std::max(manualNow, next);
        serve(manualNow);
    }
    manualNow = target;
}

void stall(long long ms)
{
    detail::manualNow += ms * detail::msNs;
}

int activeTimers()
{
    return int(detail::active.size());
}

void observeWakeUps(std::function<void(long long due, long long woke, int served)> observer)
{
    detail::wakeObserver = std::move(observer);
}

} // namespace forms::testing
