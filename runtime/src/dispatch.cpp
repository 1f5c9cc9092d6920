// Handlers, run one at a time with the runtime's course for an error that they do not trap, and
// the end of the program, which unwinds the handler that asked for it.

#include "runtime/src/dispatch.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>
#include <string>

#include "runtime/app.h"
#include "runtime/errors.h"
#include "runtime/form.h"
#include "runtime/src/controls_widgets.h"
#include "runtime/src/display/display.h"
#include "runtime/src/form_window.h"
#include "runtime/testing.h"

namespace forms {

namespace {

// Thrown by end() to unwind the handler that asked, up to where the runtime called it.
struct EndProgram { };

int depth = 0; // handlers running, nested inside message boxes
bool ending_ = false; // the program is ending_: no handler runs any more
std::function<void(int)> endHandler;

// Closes every window without Unload handlers and leaves the event loop with the status.
void shutdown(int status)
{
    if (ending_)
        return;
    ending_ = true;
    for (FormBase* form : FormBase::all())
        form->destroy();
    if (endHandler)
        endHandler(status);
    else
        QCoreApplication::exit(status);
}

void untrapped(const char* message)
{
    // Its course: the player is told, and the program ends with status 1.
    std::fprintf(stderr, "Ivrandel: %s\n", message);
    try {
        msgBox(message, style::critical, "Ivrandel");
    } catch (const EndProgram&) {
    }
    shutdown(1);
}

} // namespace

namespace detail {

void dispatch(const std::function<void()>& handler)
{
    if (ending_ || !handler)
        return;
    ++depth;
    try {
        Batch batch;
        handler();
    } catch (const EndProgram&) {
    } catch (const Error& e) {
        untrapped(e.what());
    } catch (const std::exception& e) {
        untrapped((std::string("Erreur interne : ") + e.what()).c_str());
    }
    --depth;
    // Under tests the program "ends" many times; once the outermost handler is done the runtime
    // is ready to serve again.
    if (depth == 0 && endHandler)
        ending_ = false;
}

void windowGone(QWidget* window)
{
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        box->done(QMessageBox::Ok);
        return;
    }
    for (FormBase* form : FormBase::all()) {
        if (!form->loaded() || static_cast<QWidget*>(form->window()) != window)
            continue;
        dispatch([form] {
            form->unload();
            // An Unload handler that cancels keeps the form loaded, but not its window.
            form->destroy();
        });
        return;
    }
}

bool ending()
{
    return ending_;
}

void unwindIfEnding()
{
    if (ending_)
        throw EndProgram{};
}

} // namespace detail

void end()
{
    shutdown(0);
    throw EndProgram{};
}

namespace testing {
void setEndHandler(std::function<void(int)> handler)
{
    endHandler = std::move(handler);
}
void invoke(const std::function<void()>& code)
{
    detail::dispatch(code);
}
} // namespace testing

} // namespace forms
