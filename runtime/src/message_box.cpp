// The message box, modal over the window that the pointer last moved over.

#include "runtime/src/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <string>

#include "runtime/app.h"
#include "runtime/src/controls_widgets.h"
#include "runtime/src/dispatch.h"
#include "runtime/src/scheduler.h"
#include "runtime/src/text.h"
#include "runtime/testing.h"

namespace forms {

namespace {

std::function<int(const testing::MessageBoxCall&)> boxHandler;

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

} // namespace

namespace detail {

void watchPointer()
{
    // For the life of the program.
    static PointerWatch* const watch = new PointerWatch;
    qApp->installEventFilter(watch);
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
    detail::unwindIfEnding();
    return 1;
}

namespace testing {
void setMessageBoxHandler(std::function<int(const MessageBoxCall&)> handler)
{
    boxHandler = std::move(handler);
}
} // namespace testing

} // namespace forms
