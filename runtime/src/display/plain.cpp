// The toolkit alone, the display of any platform that has none of its own (choose.cpp); every
// hook it leaves is the default (display.cpp).

#include "choose.h"

namespace forms::detail {

namespace {

class Plain : public Display {
public:
    explicit Plain(PlainTraits traits)
        : traits_(traits)
    {
    }

    void raise(DisplayWindow& window) override
    {
        if (traits_.stacking)
            Display::raise(window);
    }

    bool hasAccessibilityBridge() const override { return traits_.accessibilityBridge; }

private:
    const PlainTraits traits_;
};

} // namespace

std::unique_ptr<Display> plainDisplay(PlainTraits traits)
{
    return std::make_unique<Plain>(traits);
}

} // namespace forms::detail
