#include "runtime/app.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <optional>

#include "runtime/errors.h"
#include "runtime/form.h"
#include "runtime/src/app_dispatch.h"
#include "runtime/src/controls_widgets.h"
#include "runtime/src/display/display.h"
#include "runtime/src/form_window.h"
#include "runtime/src/limits.h"
#include "runtime/src/options.h"
#include "runtime/src/platform/platform.h"
#include "runtime/src/resources.h"
#include "runtime/src/scheduler.h"
#include "runtime/src/startup.h"
#include "runtime/src/text.h"
#include "runtime/src/warmup.h"
#include "runtime/testing.h"

namespace forms {

namespace {

// Thrown by end() to unwind the handler that asked, up to where the runtime called it.
struct EndProgram { };

int depth = 0; // handlers running, nested inside message boxes
bool ending = false; // the program is ending: no handler runs any more
std::function<int(const testing::MessageBoxCall&)> boxHandler;
std::function<void(int)> endHandler;

// The window that the pointer last moved over: a message box that a handler opens stands over
// it, as its own window, so that the compositor or window manager keeps it above that window.
QPointer<QWidget> pointerWindow;

struct PointerWatch : QObject {
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() == QEvent::MouseMove && target->isWidgetType())
            pointerWindow = static_cast<QWidget*>(target)->window();
        return false;
    }
};

// Closes every window without Unload handlers and leaves the event loop with the status.
void shutdown(int status)
{
    if (ending)
        return;
    ending = true;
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
    if (ending || !handler)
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
        ending = false;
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

} // namespace detail

int msgBox(std::string_view prompt, int style, std::string_view title)
{
    if (boxHandler)
        return boxHandler({std::string(prompt), style, std::string(title)});
    const QString text = detail::qstring(prompt);
    const QString caption = detail::qstring(title);
    const auto icon = (style & 0x70) == style::information ? QMessageBox::Information
        : (style & 0x70) == style::critical                ? QMessageBox::Critical
                                                           : QMessageBox::NoIcon;
    QWidget* over = pointerWindow && pointerWindow->isVisible() ? pointerWindow.data() : nullptr;
    // On the heap: the window it stands over may go while it is open (destroyed from outside, see
    // windowGone), and takes the box with it.
    QPointer<QMessageBox> box = new QMessageBox(icon, caption, text, QMessageBox::Ok, over);
    box->setWindowModality(Qt::ApplicationModal);
    // The box's own event loop paints: the window under it shows what the handler did so far.
    detail::Unbatched unbatched;
    // No timer ticks under the box: the handler that opened it has not finished.
    detail::pauseTimers(true);
    box->exec();
    delete box.data();
    detail::pauseTimers(false);
    if (ending)
        throw EndProgram{};
    return 1;
}

void end()
{
    shutdown(0);
    throw EndProgram{};
}

int run(int argc, char** argv, const Project& project)
{
    if (const auto status = detail::answerInformationOption(argc, argv, project))
        return *status;
    // Without a display the toolkit would abort; say so plainly instead.
    if (const auto missing = detail::missingDisplay(argc, argv)) {
        std::fprintf(stderr, "%.*s: %s.\n", int(project.name.size()), project.name.data(), missing->c_str());
        return 1;
    }
    // Below the descriptors or the memory that it needs, the toolkit does not say so: it aborts,
    // crashes, hangs, or shows windows that it never paints. The command has checked
    // (runtime/launch.h); this is for the program proper started by itself.
    if (const auto tooLow = detail::checkLimits(detail::programNeeds())) {
        std::fprintf(stderr, "%.*s: %s\n", int(project.name.size()), project.name.data(), tooLow->c_str());
        return 1;
    }
    detail::choosePlatform(argc, argv);
    std::optional<detail::StartGuard> guard(std::in_place, project.name, argc, argv);
    QApplication app(argc, argv);
    guard.reset();
    // Every movement of the pointer counts: the toolkit would merge the motions waiting in its
    // queue into the last one, and a movement over a control, read late, would be lost. (The
    // toolkit sets this on as it starts.)
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    detail::Warmup warmup;
    PointerWatch watch;
    app.installEventFilter(&watch);
    // The program ends by its own windows' handlers, never because its last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(detail::qstring(project.name));
    detail::describeToDesktop(project);
    const auto applicationIcon = [&] {
        if (!project.icon.empty() && QApplication::windowIcon().isNull())
            QApplication::setWindowIcon(detail::icon(project.icon));
    };
    detail::dispatch([&] {
        FormBase& first = project.startup();
        // The toolkit gives a new window the application's icon, then the window's own: a first
        // window with an icon of its own is shown before the application's icon is set, so that
        // every size of the icon is converted and sent to the display once, not twice.
        if (first.layout.icon.empty())
            applicationIcon();
        first.show();
    });
    applicationIcon();
    warmup.finish();
    if (ending)
        return 1;
    return QApplication::exec();
}

namespace testing {
void setMessageBoxHandler(std::function<int(const MessageBoxCall&)> handler)
{
    boxHandler = std::move(handler);
}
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
