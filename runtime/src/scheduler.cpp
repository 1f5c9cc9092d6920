#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "runtime/src/native.h"
#include "runtime/testing.h"

// One scheduler serves every timer of the program from a single toolkit timer, re-armed for the
// next due tick and stopped while no timer is enabled. An Interval below 16 ms ticks every 16 ms,
// the cadence of common desktop timers, for which the game's speeds were made. Timers due
// together are served in order of due time, then of declaration. A timer served late ticks once,
// not once per missed period, so a stalled program does not catch up in a burst.

namespace forms::detail {

namespace {

constexpr long long floorMs = 16;

std::vector<Timer*> active; // enabled timers of loaded windows
bool manual = false;
long long manualNow = 0;
long long passTime = -1; // during a pass, the time it serves; enabling then starts from it
int paused = 0;

QElapsedTimer& clock()
{
    static QElapsedTimer c = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return c;
}

long long now()
{
    if (passTime >= 0)
        return passTime;
    return manual ? manualNow : clock().elapsed();
}

long long period(const Timer& t)
{
    return std::max<long long>(t.Interval.stored(), floorMs);
}

void rearm();

void serve(long long at)
{
    std::vector<Timer*> due;
    for (Timer* t : active)
        if (t->due <= at)
            due.push_back(t);
    std::sort(due.begin(), due.end(),
        [](const Timer* a, const Timer* b) { return a->due != b->due ? a->due < b->due : a->order() < b->order(); });
    const long long outer = passTime;
    passTime = at;
    for (Timer* t : due) {
        // An earlier handler of this pass may have disabled it, or enabled it afresh.
        if (!t->scheduled || t->due > at)
            continue;
        const long long next = t->due + period(*t);
        t->due = next > at ? next : at + period(*t);
        dispatch(t->onTimer);
    }
    passTime = outer;
}

QTimer& qtimer()
{
    static QTimer* timer = [] {
        auto* q = new QTimer;
        q->setSingleShot(true);
        q->setTimerType(Qt::PreciseTimer);
        QObject::connect(q, &QTimer::timeout, [] {
            serve(clock().elapsed());
            rearm();
        });
        return q;
    }();
    return *timer;
}

void rearm()
{
    if (manual || paused > 0 || active.empty()) {
        if (!manual)
            qtimer().stop();
        return;
    }
    long long next = active.front()->due;
    for (const Timer* t : active)
        next = std::min(next, t->due);
    qtimer().start(int(std::clamp<long long>(next - clock().elapsed(), 0, 1 << 30)));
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
        qtimer().stop();
        manualNow = 0;
        for (Timer* t : active)
            t->due = period(*t);
    }
    manual = on;
    if (!on)
        for (Timer* t : active)
            t->due = clock().elapsed() + period(*t);
    rearm();
}

void advance(long long ms)
{
    using namespace detail;
    const long long target = manualNow + ms;
    for (;;) {
        if (active.empty())
            break;
        long long next = active.front()->due;
        for (const Timer* t : active)
            next = std::min(next, t->due);
        if (next > target)
            break;
        manualNow = std::max(manualNow, next);
        serve(manualNow);
    }
    manualNow = target;
}

void stall(long long ms)
{
    detail::manualNow += ms;
}

int activeTimers()
{
    return int(detail::active.size());
}

} // namespace forms::testing
