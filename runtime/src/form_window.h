#pragma once

// A window's top-level widget (form_window.cpp), and what its display sees of it.

#include <QMainWindow>
#include <optional>

#include "runtime/form.h"
#include "runtime/src/display/display.h"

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

} // namespace forms::detail
