#include <QCloseEvent>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "runtime/form.h"
#include "runtime/src/accessible.h"
#include "runtime/src/app_dispatch.h"
#include "runtime/src/controls_widgets.h"
#include "runtime/src/display/display.h"
#include "runtime/src/form_window.h"
#include "runtime/src/platform/platform.h"
#include "runtime/src/resources.h"
#include "runtime/src/scaled.h"
#include "runtime/src/scheduler.h"
#include "runtime/src/surface.h"
#include "runtime/src/text.h"

// A window's life: loaded, shown, unloaded.

namespace forms {

namespace detail {

Window::Window(FormBase& f)
    : form(f)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

bool Window::event(QEvent* event)
{
    const bool done = QMainWindow::event(event);
    // The toolkit has just painted what changed and put it on the screen.
    if (event->type() == QEvent::UpdateRequest)
        display().windowFlushed(*this);
    if (event->type() == QEvent::WindowStateChange && form.layout.windowState == 2 && !form.layout.maxButton
        && !askingMaximised_)
        QTimer::singleShot(0, this, [this] { keepMaximised(); });
    return done;
}

// A window that opens maximised and offers no way out of it stays so, whatever the window
// manager's own menu and shortcuts do to it, where the manager lets it be maximised. It asks once
// for each change that the manager makes: a manager that answers with the state the window asked
// from (a tiling compositor keeps it in its tile) has refused, and is not asked again while it
// keeps the window so; asking at each answer would go on for ever.
void Window::keepMaximised()
{
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMaximized && !(state & Qt::WindowFullScreen)) {
        askedFrom_.reset();
        refused_.reset();
        return;
    }
    if (!isVisible() || state & Qt::WindowMinimized)
        return;
    if (askedFrom_ == state)
        refused_ = state;
    askedFrom_.reset();
    if (refused_ == state || !display().maximisable(*this))
        return;
    askedFrom_ = state;
    // The toolkit tells of the state it sets at once: that is no change of the manager's.
    askingMaximised_ = true;
    showMaximized();
    askingMaximised_ = false;
}

void Window::closeEvent(QCloseEvent* event)
{
    // Closing is unloading: the Unload handler decides, and the runtime destroys the window.
    event->ignore();
    FormBase& f = form;
    dispatch([&f] { f.unload(); });
}

} // namespace detail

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
    const int menuHeight = w->menuWidget() ? w->menuWidget()->sizeHint().height() : 0;
    const qreal ratio = w->devicePixelRatioF();
    // The minimum size that the toolkit gives the window manager is its layout's (the menu bar),
    // which the layout sets as the window is shown; it counts in the window's size (windowExtent).
    // It is only read here: the layout made to set it before the window exists, Qt 6.4 gives the
    // window manager a base size of -1 (scaled) with it, which openbox takes for none.
    const QSize minimum = w->minimumSizeHint().expandedTo(w->minimumSize());
    const detail::SizeSteps steps = detail::sizeSteps();
    w->resize(detail::windowExtent(detail::px(layout.width), ratio, minimum.width(), steps),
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
    if (!w->shownOnce && layout.windowState == 2)
        w->showMaximized();
    else if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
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
