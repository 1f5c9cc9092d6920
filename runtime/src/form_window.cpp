// A window's top-level widget: what the toolkit tells it (a repaint put on the screen, a change
// of state, a close) goes to its display and its form.

#include <QCloseEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "runtime/src/dispatch.h"
#include "runtime/src/form_window.h"
#include "runtime/src/places.h"

namespace forms::detail {

Window::Window(FormBase& f)
    : DisplayWindow{*this, nullptr,
        {.opensMaximised = f.layout.windowState == WindowState::maximised,
            .minimiseButton = f.layout.minButton,
            .maximiseButton = f.layout.maxButton,
            .hasBoxes = hasBoxes(f)},
        {}}
    , form(f)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

bool Window::event(QEvent* event)
{
    const bool done = QMainWindow::event(event);
    // The toolkit has just painted what changed and put it on the screen.
    if (event->type() == QEvent::UpdateRequest)
        display().windowFlushed(*this);
    if (event->type() == QEvent::WindowStateChange && traits.opensMaximised && !traits.maximiseButton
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

int windowExtent(int logical, qreal ratio, int minimum, SizeSteps steps)
{
    // The toolkit rounds a window's logical size to device pixels; on a scaled screen it also
    // gives the window a size increment of the ratio rounded (2 device pixels at 1.5), and a
    // window manager that honours it gives the window the largest size of a base and whole steps
    // that does not pass the size asked. Asked for the client extent itself, the window would
    // lose its last device rows or columns. The base is the base size that the toolkit gives
    // (0), or, where it gives none, the minimum size that it gives, as ICCCM has it (openbox:
    // a window asked 634 device pixels high at 1.75, over a minimum of 33, the menu bar, is
    // given 633); a window manager that counts from 0 all the same must find its pixels too.
    const int step = std::max(1, qRound(ratio));
    const int need = int(std::ceil(logical * ratio - 1e-6));
    const int minimumDevice = qRound(minimum * ratio);
    const auto given = [step](int device, int base) { return base + std::max(0, device - base) / step * step; };
    const auto holds = [&](int extent) {
        const int device = qRound(extent * ratio);
        return given(device, 0) >= need && (steps == SizeSteps::fromZero || given(device, minimumDevice) >= need);
    };
    int extent = logical;
    while (!holds(extent))
        ++extent;
    return extent;
}

} // namespace forms::detail
