#pragma once

// A window's top-level widget (form.cpp).

#include <QMainWindow>
#include <memory>
#include <optional>

#include "runtime/form.h"
#include "runtime/src/display/display.h"

namespace forms::detail {

// The menu bar, if the layout has menus, above the surface.
struct Window : QMainWindow {
    Window(FormBase& form);
    FormBase& form;
    QWidget* surface = nullptr; // the client area, below the menu bar (surface.h)
    bool shownOnce = false;
    // What the windowing system keeps for this window, if anything (display/display.h).
    std::unique_ptr<WindowData> displayData;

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
