#include "runtime/src/scheduler.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>
#include <vector>

#include "runtime/controls.h"
#include "runtime/src/alarm/alarm.h"
#include "runtime/src/controls_widgets.h"
#include "runtime/src/dispatch.h"
#include "runtime/src/surface.h"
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
// Outside a pass, the timers enabled by one load take their fresh interval from one reading of
// the clock, so that they fall due together on the real clock as on the manual one.

namespace forms::detail {

namespace {

constexpr long long msNs = 1'000'000;
constexpr long long floorMs = 16;

// An enabled timer of a loaded window: when its next tick is due, in nanoseconds on the
// scheduler's clock, and when it was enabled, as a count of enablings.
struct Entry {
    Timer* timer;
    long long due;
    unsigned long long enabling;
};

std::vector<Entry> active;
unsigned long long enablings = 0;
bool manual = false;
long long manualNow = 0;
long long passTime = -1; // during a pass, the due time it serves; enabling then starts from it
int readings = 0; // OneReading objects alive
long long reading = -1; // their reading of the clock, once taken
int paused = 0;
std::function<void(long long, long long, int)> wakeObserver;

long long clockNow()
{
    return steadyNow();
}

long long now()
{
    if (passTime >= 0)
        return passTime;
    if (manual)
        return manualNow;
    if (readings == 0)
        return clockNow();
    if (reading < 0)
        reading = clockNow();
    return reading;
}

Entry* find(const Timer& timer)
{
    auto it = std::find_if(active.begin(), active.end(), [&](const Entry& e) { return e.timer == &timer; });
    return it == active.end() ? nullptr : &*it;
}

long long period(const Timer& t)
{
    return std::max<long long>(t.Interval.stored(), floorMs) * msNs;
}

long long nextDue()
{
    long long next = LLONG_MAX;
    for (const Entry& e : active)
        next = std::min(next, e.due);
    return next;
}

void rearm();

// Serves every tick due at or before the time given, pass by pass: one pass for each due time,
// earliest first. Returns how many ticks it served.
int serve(long long at)
{
    int served = 0;
    // A timer a whole period late or more ticks once, at the last point of its grid.
    for (Entry& e : active)
        if (const long long p = period(*e.timer); e.due <= at - p)
            e.due += (at - e.due) / p * p;
    const long long outer = passTime;
    // A ball that two timers move in one pass moves once on the screen.
    Batch batch;
    std::vector<Entry> due;
    for (;;) {
        const long long pass = nextDue();
        if (pass > at)
            break;
        due.clear();
        for (const Entry& e : active)
            if (e.due == pass)
                due.push_back(e);
        std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) { return a.enabling > b.enabling; });
        passTime = pass;
        for (const Entry& d : due) {
            // An earlier handler of this pass may have disabled it, or enabled it afresh.
            Entry* e = find(*d.timer);
            if (!e || e->due != pass)
                continue;
            e->due = pass + period(*d.timer);
            ++served;
            dispatch(d.timer->onTimer);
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

// Made on first use, when the toolkit is up, and kept for the life of the program.
Alarm& alarm()
{
    static Alarm* const a = makeAlarm(wake, floorMs * msNs).release();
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
    const long long due = now() + period(timer);
    if (Entry* e = find(timer))
        e->due = due;
    else
        active.push_back({&timer, due, ++enablings});
    if (passTime < 0)
        rearm();
}

void unschedule(Timer& timer)
{
    Entry* e = find(timer);
    if (!e)
        return;
    active.erase(active.begin() + (e - active.data()));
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

OneReading::OneReading()
{
    ++readings;
}

OneReading::~OneReading()
{
    if (--readings == 0)
        reading = -1;
}

} // namespace forms::detail

namespace forms::testing {

void useManualClock(bool on)
{
    using namespace detail;
    if (on && !manual) {
        alarm().stop();
        manualNow = 0;
        for (Entry& e : active)
            e.due = period(*e.timer);
    }
    manual = on;
    if (!on) {
        const long long at = clockNow();
        for (Entry& e : active)
            e.due = at + period(*e.timer);
    }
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
