// The session bus, where the toolkit has D-Bus: the bridge to assistive technology goes through it.

#include <QDBusConnection>

#include "runtime/src/warmup.h"

namespace forms::detail {

std::thread connectSessionBus()
{
    return std::thread([] { QDBusConnection::sessionBus(); });
}

} // namespace forms::detail
