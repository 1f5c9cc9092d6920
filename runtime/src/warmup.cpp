#include "runtime/src/warmup.h"

#include <QApplication>
#include <QFontMetrics>

#include "runtime/src/display/display.h"

namespace forms::detail {

Warmup::Warmup()
{
    // Only the platforms of a desktop have a bridge to assistive technology; the offscreen one of
    // the tests has none, and no bus to reach.
    if (display().hasAccessibilityBridge())
        bus_ = connectSessionBus();
    // Loading the font also starts the text shaper that measures the menu entries (any text
    // does). The font stays in the toolkit's cache for the window to find.
    const QFontMetrics metrics(QApplication::font("QMenuBar"));
    (void)metrics.horizontalAdvance(QStringLiteral("Aa"));
}

Warmup::~Warmup()
{
    finish();
}

void Warmup::finish()
{
    if (bus_.joinable())
        bus_.join();
}

} // namespace forms::detail
