#pragma once

// A window's top-level widget (form_window.cpp), and what its display sees of it.

#include <QMainWindow>
#include <optional>

#include "runtime/form.h"
#include "runtime/src/display/display.h"
#include "runtime/src/platform/platform.h"

namespace forms::detail {

// The menu bar, if the layout has menus, above the surface (the client area, surface.h).
struct Window : QMainWindow, DisplayWindow {
    Window(FormBase& form);
    FormBase& form;
    bool shownOnce = false;

    // The window of a form, as its display was given it.
    static Window& of(DisplayWindow& window) { return static_cast<Window&>(window); }
    static const Window& of(const DisplayWindow& window) { return static_cast<const Window&>(window); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void keepMaximised();
    // The state that the window last asked to be maximised from, until the manager answers;
    // the state of the manager's refusal, while it keeps the window so.
    std::optional<Qt::WindowStates> askedFrom_, refused_;
    bool askingMaximised_ = false;
};

// The logical extent (width or height) to ask for a window whose client area spans a logical
// extent, so that its device size holds every device pixel the client area reaches; minimum is
// the window's least logical extent, which the toolkit gives the window manager, and steps how
// the window manager counts its size (the platform's sizeSteps()).
int windowExtent(int logical, qreal ratio, int minimum, SizeSteps steps);

} // namespace forms::detail
