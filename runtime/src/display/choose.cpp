#include <QGuiApplication>

#include "choose.h"

namespace forms::detail {

namespace {

std::unique_ptr<Display> choose()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        if (auto x11 = x11Display())
            return x11;
        return plainDisplay({.stacking = true, .accessibilityBridge = true});
    }
    if (platform.startsWith(QLatin1String("wayland")))
        return waylandDisplay();
    // The offscreen platform of the tests has no stacking to change, and says so at each call.
    return plainDisplay({.stacking = platform != QLatin1String("offscreen"), .accessibilityBridge = false});
}

} // namespace

Display& display()
{
    // Made once and kept for the life of the program, as the toolkit's platform is.
    static Display* const chosen = choose().release();
    return *chosen;
}

} // namespace forms::detail
