#pragma once

// What the window tests share: the runtime's seams answered and recorded, and the player's
// pointer and clicks sent to the real widgets.

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <string>
#include <vector>

#include "runtime/forms.h"
#include "runtime/src/form_window.h"
#include "runtime/src/native.h"
#include "runtime/src/pixels.h"
#include "runtime/src/places.h"
#include "runtime/src/resources.h"
#include "runtime/testing.h"

namespace support {

// Records message boxes and ends of the program instead of showing or leaving anything, and runs
// timers on the manual clock. Made in init(), dropped in cleanup(), which unloads every window.
struct Seams {
    std::vector<forms::testing::MessageBoxCall> boxes;
    std::vector<int> ends;

    Seams()
    {
        forms::testing::useManualClock(true);
        forms::testing::setMessageBoxHandler([this](const forms::testing::MessageBoxCall& call) {
            boxes.push_back(call);
            return 1;
        });
        forms::testing::setEndHandler([this](int status) { ends.push_back(status); });
    }
    ~Seams()
    {
        for (forms::FormBase* form : forms::FormBase::all())
            form->destroy();
        forms::testing::setMessageBoxHandler({});
        forms::testing::setEndHandler({});
        forms::testing::useManualClock(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

inline QMainWindow* window(const forms::FormBase& form)
{
    return form.window();
}
inline QWidget* surface(const forms::FormBase& form)
{
    return form.window() ? form.window()->surface : nullptr;
}

inline int px(float twips)
{
    return forms::detail::px(twips);
}
inline QPoint pixels(float left, float top)
{
    return {px(left), px(top)};
}

// The pointer moves to a point of the window's client area, in pixels: the event goes through
// the toolkit's own routing to whatever widget lies there.
inline void moveTo(const forms::FormBase& form, QPoint at)
{
    QWidget* s = surface(form);
    QWidget* target = s->childAt(at);
    if (!target)
        target = s;
    const QPoint local = target->mapFrom(s, at);
    QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void click(const forms::CommandButton& button)
{
    auto* w = static_cast<QPushButton*>(button.native()->widget.data());
    QTest::mouseClick(w, Qt::LeftButton);
}

inline void choose(const forms::Menu& menu)
{
    menu.native()->action->trigger();
}

// The user closes the window by its close button.
inline void close(const forms::FormBase& form)
{
    window(form)->close();
}

} // namespace support
