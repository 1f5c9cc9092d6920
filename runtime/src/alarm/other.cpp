// Where the system has no alarm that the runtime knows, the toolkit's timer wakes the scheduler.

#include "runtime/src/alarm/alarm.h"

namespace forms::detail {

std::unique_ptr<Alarm> makeAlarm(std::function<void()> ring, long long)
{
    return toolkitAlarm(std::move(ring));
}

} // namespace forms::detail
