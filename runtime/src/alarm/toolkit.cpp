// The toolkit's timer as the scheduler's alarm. It counts whole milliseconds from whenever it is
// started, so a pass that ends a little later each frame wakes a little later each frame, then a
// millisecond early: a saw-tooth around the grid, where a system alarm keeps to it.

#include <QTimer>
#include <algorithm>
#include <chrono>

#include "runtime/src/alarm/alarm.h"

namespace forms::detail {

namespace {

constexpr long long msNs = 1'000'000;

class ToolkitAlarm : public Alarm {
public:
    explicit ToolkitAlarm(std::function<void()> ring)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, std::move(ring));
    }

    void set(long long due) override
    {
        // Rounded up to whole milliseconds, so that the wake-up never comes before the due time
        // and finds nothing to serve.
        const long long wait = due - steadyNow();
        timer_.start(int(std::clamp<long long>((wait + msNs - 1) / msNs, 0, 1 << 30)));
    }

    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<Alarm> toolkitAlarm(std::function<void()> ring)
{
    return std::make_unique<ToolkitAlarm>(std::move(ring));
}

long long steadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace forms::detail
