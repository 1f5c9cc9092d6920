#include <QMenuBar>
#include <algorithm>
#include <utility>

#include "runtime/form.h"
#include "runtime/src/accessible.h"
#include "runtime/src/controls_widgets.h"
#include "runtime/src/dispatch.h"
#include "runtime/src/display/display.h"
#include "runtime/src/form_window.h"
#include "runtime/src/pixels.h"
#include "runtime/src/platform/platform.h"
#include "runtime/src/resources.h"
#include "runtime/src/scheduler.h"
#include "runtime/src/surface.h"
#include "runtime/src/text.h"

// A window's life: loaded, shown, unloaded.

namespace forms {

namespace {
std::vector<FormBase*>& registry()
{
    static std::vector<FormBase*> forms;
    return forms;
}
} // namespace

FormBase::FormBase(const FormLayout& l, std::function<void(int&)> onUnload)
    : layout(l)
    , onUnload_(std::move(onUnload))
{
    registry().push_back(this);
}

FormBase::~FormBase()
{
    // The controls, members of the derived window, are gone already: drop the widgets at once.
    delete window_;
    auto& forms = registry();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

const std::vector<FormBase*>& FormBase::all()
{
    return registry();
}

void FormBase::load()
{
    if (window_)
        return;
    detail::makeAccessible();
    for (Control* c : controls_)
        c->reset();
    auto* w = new detail::Window(*this);
    window_ = w;
    detail::Display& display = detail::display();
    w->setWindowTitle(detail::qstring(layout.caption));
    if (!layout.icon.empty())
        w->setWindowIcon(detail::icon(layout.icon));
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
    if (layout.maxButton)
        flags |= Qt::WindowMaximizeButtonHint;
    if (layout.minButton)
        flags |= Qt::WindowMinimizeButtonHint;
    display.frameWindow(*w, flags);
    w->surface = detail::makeSurface(*this, w);
    w->setCentralWidget(w->surface);
    display.windowLoaded(*w);
    if (layout.mousePointer == 99 && !layout.mouseIcon.empty())
        w->surface->setCursor(detail::cursor(layout.mouseIcon, w->devicePixelRatioF()));
    {
        // The timers that the load enables fall due together.
        detail::OneReading reading;
        for (Control* c : controls_)
            detail::realise(*c, *w);
    }
    const int width = detail::px(layout.width);
    // The window's layout gives the menu bar its height for the window's width, which is not
    // always its size hint's (the Windows style adds a row below the bar): it is asked the same.
    int menuHeight = 0;
    if (QWidget* bar = w->menuWidget()) {
        menuHeight = bar->heightForWidth(width);
        if (menuHeight < 0)
            menuHeight = bar->sizeHint().height();
    }
    const qreal ratio = w->devicePixelRatioF();
    // The minimum size that the toolkit gives the window manager is its layout's (the menu bar),
    // which the layout sets as the window is shown; it counts in the window's size (windowExtent).
    // It is only read here: the layout made to set it before the window exists, Qt 6.4 gives the
    // window manager a base size of -1 (scaled) with it, which openbox takes for none.
    const QSize minimum = w->minimumSizeHint().expandedTo(w->minimumSize());
    const detail::SizeSteps steps = detail::sizeSteps();
    w->resize(detail::windowExtent(width, ratio, minimum.width(), steps),
        detail::windowExtent(
            detail::px(layout.height) + menuHeight + w->contentsMargins().top(), ratio, minimum.height(), steps));
}

void FormBase::show()
{
    load();
    auto* w = window_;
    detail::Display& display = detail::display();
    // Shown already, it comes forward, as the windowing system lets it.
    if (w->shownOnce && w->isVisible())
        return display.bringForward(*w);
    if (!w->shownOnce && w->traits.opensMaximised)
        w->showMaximized();
    else
        detail::showUnminimised(*w);
    if (!w->shownOnce)
        display.windowShown(*w);
    w->shownOnce = true;
    display.raise(*w);
}

void FormBase::unload()
{
    if (!window_)
        return;
    int cancel = 0;
    if (onUnload_)
        onUnload_(cancel);
    if (cancel == 0)
        destroy();
}

void FormBase::destroy()
{
    if (!window_)
        return;
    detail::forgetAccessible(*this);
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        detail::unrealise(**it);
    window_->hide();
    window_->deleteLater();
    window_ = nullptr;
}

WindowVisibility::operator bool() const
{
    return form_.loaded() && form_.window()->isVisible();
}

WindowVisibility& WindowVisibility::operator=(bool visible)
{
    if (visible) {
        // As Show: a shown window comes forward, and back if it was minimised.
        form_.show();
    } else {
        form_.load();
        form_.window()->hide();
    }
    return *this;
}

} // namespace forms
