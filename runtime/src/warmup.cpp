#include "runtime/src/warmup.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QGuiApplication>

#ifdef IVRANDEL_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace forms::detail {

Warmup::Warmup()
{
#ifdef __GLIBC__
    // What these threads allocate stays for the program's life (fontconfig's configuration, the
    // font list): in the one heap, not in a heap per thread that would keep its own pages. The
    // program's threads are few and seldom allocate at once.
    mallopt(M_ARENA_MAX, 1);
#endif
    fonts_ = std::thread([this] {
#ifdef IVRANDEL_FONTCONFIG
        // Reads the configuration and the font caches into fontconfig's current configuration,
        // which the toolkit then finds loaded (fontconfig is safe to use from any thread).
        FcInit();
#endif
        up_.wait();
        if (built_)
            (void)QFontDatabase::families();
    });
}

Warmup::~Warmup()
{
    if (fonts_.joinable() && !built_)
        up_.count_down(); // the toolkit never came up: nothing to build
    finish();
}

void Warmup::toolkitUp()
{
    built_ = true;
    up_.count_down();
    // Only the platforms of a desktop have a bridge to assistive technology; the offscreen one of
    // the tests has none, and no bus to reach.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland")))
        bus_ = std::thread([] { QDBusConnection::sessionBus(); });
}

void Warmup::finish()
{
    if (fonts_.joinable())
        fonts_.join();
    if (bus_.joinable())
        bus_.join();
}

} // namespace forms::detail
