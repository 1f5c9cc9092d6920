#include "runtime/src/announcer.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>

#include "runtime/form.h"
#include "runtime/src/form_window.h"
#include "runtime/src/on_surface.h"
#include "runtime/src/text.h"

// A window in which nothing takes the keyboard focus (the game, the about and the win windows)
// gives a reader nothing to say but its title, and readers say nothing of a label's new text:
// Orca drops a label's name change, and speaks a changing value only for the object that holds
// the focus. What a reader does speak at any time is a notification as it shows. So such a
// window has an announcer, a notification shown again with each new thing to say: the window's
// texts in reading order once it opens, and a label's new text. The words are the window's own:
// a label is told in the words its layout gives for it, else as its caption, and what a window
// says as it loads (a game that starts) is told at its first opening after that load only, not
// each time the same window comes back.

namespace forms::detail {

namespace {

// What a label says, on one line: its layout's words with its caption in them, else its caption.
QString spokenText(const Label& label)
{
    QString caption = QString::fromStdString(label.Caption.stored()).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return label.spoken.empty() ? caption : qstring(label.spoken).replace(QLatin1String("{}"), caption);
}

// A window's announcer: a notification with nothing else in it, named by what it has to say.
// Orca 43 queues what it speaks and cuts none of it, so the announcer keeps the queue short
// itself: what comes within a second of the last thing told waits for that second to end, and
// only the newest of what waited is told (as a polite live region of a web page does).
class Announcer : public OnSurface {
public:
    static constexpr int hold = 1000; // ms between two announcements

    Announcer(FormBase& form)
        : OnSurface(form.window()->surface)
        , form_(form)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (surface_ && surface_->isVisible() && !waiting_.isEmpty())
                tell(std::exchange(waiting_, {}));
        });
    }

    // Says it now, or once the hold after the last announcement ends, unless newer words come.
    void say(const QString& words)
    {
        if (!told_.isValid() || told_.elapsed() >= hold) {
            waiting_.clear();
            tell(words);
            return;
        }
        waiting_ = words;
        if (!timer_.isActive())
            timer_.start(int(hold - told_.elapsed()));
    }

    // The window's texts, in reading order, after what the window says of its load the first time
    // it opens since: an announcer lives from a load to the unload.
    void opened()
    {
        QStringList texts;
        if (!openedBefore_ && !form_.layout.spokenOnLoad.empty())
            texts.append(qstring(form_.layout.spokenOnLoad));
        openedBefore_ = true;
        std::vector<const Label*> labels;
        for (Control* c : form_.controls())
            if (c->kind() == Control::Kind::label && static_cast<const Label*>(c)->Visible.stored()
                && !static_cast<const Label*>(c)->Caption.stored().empty())
                labels.push_back(static_cast<const Label*>(c));
        std::sort(labels.begin(), labels.end(), [](const Label* a, const Label* b) {
            return std::pair(a->Top.stored(), a->Left.stored()) < std::pair(b->Top.stored(), b->Left.stored());
        });
        for (const Label* l : labels)
            texts.append(spokenText(*l));
        if (!texts.isEmpty())
            say(texts.join(QLatin1Char(' ')));
    }

    void changed(const Label& label) { say(spokenText(label)); }

    bool isValid() const override { return surface_; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? words_ : QString(); }
    QRect rect() const override { return {}; }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !shown_;
        return s;
    }

private:
    // Hidden and shown again with the new words: a reader speaks a notification as it shows. Its
    // new name is told as well: a reader that keeps the names it has read (Orca 48) would
    // otherwise speak the old words again.
    void tell(const QString& words)
    {
        told_.start();
        shown_ = false;
        notify(QAccessible::ObjectHide);
        words_ = words;
        notify(QAccessible::NameChanged);
        shown_ = true;
        notify(QAccessible::ObjectShow);
    }

    void notify(QAccessible::Event type)
    {
        QAccessibleEvent event(this, type);
        QAccessible::updateAccessibility(&event);
    }

    FormBase& form_;
    bool openedBefore_ = false;
    QString words_;
    bool shown_ = false;
    QElapsedTimer told_;
    QString waiting_;
    QTimer timer_;
};

// The announcers, by window, with the ids the toolkit keeps them by.
struct Announced {
    Announcer* announcer;
    QAccessible::Id id;
};

std::unordered_map<const FormBase*, Announced>& announcers()
{
    static std::unordered_map<const FormBase*, Announced> all;
    return all;
}

bool takesFocus(const FormBase& form)
{
    return std::any_of(form.controls().begin(), form.controls().end(),
        [](const Control* c) { return c->kind() == Control::Kind::button; });
}

Announcer* announcerOf(FormBase& form)
{
    auto& all = announcers();
    if (auto it = all.find(&form); it != all.end())
        return it->second.announcer;
    if (!form.window() || takesFocus(form))
        return nullptr;
    auto* a = new Announcer(form);
    all.emplace(&form, Announced{a, QAccessible::registerAccessibleInterface(a)});
    return a;
}

// Watches the windows that a reader has asked about: a window that was shown speaks once it is
// active, after the toolkit told that it is, so that a reader first says which window it is.
class WindowWatcher : public QObject {
public:
    static WindowWatcher& instance()
    {
        static auto* watcher = new WindowWatcher;
        return *watcher;
    }

    void watch(Window* w)
    {
        QObject* key = w;
        if (watched_.emplace(key, w).second) {
            w->installEventFilter(this);
            connect(w, &QObject::destroyed, this, [this, key] {
                watched_.erase(key);
                opening_.erase(key);
            });
            // Asked about as it shows: its show event has passed already.
            if (w->isVisible())
                opening_.insert(key);
        }
    }

protected:
    // A window goes on getting events while it is destroyed, no longer a Window then: it is
    // known by its QObject, and its Window is the one kept when it was watched, alive.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            opening_.insert(watched);
        } else if (event->type() == QEvent::Hide) {
            opening_.erase(watched);
        } else if (event->type() == QEvent::WindowActivate && opening_.erase(watched)) {
            QPointer<Window> opened(watched_.at(watched));
            QTimer::singleShot(0, this, [opened] {
                if (opened && opened->isVisible() && QAccessible::isActive())
                    if (Announcer* a = announcerOf(opened->form))
                        a->opened();
            });
        }
        return false;
    }

private:
    std::unordered_map<QObject*, Window*> watched_;
    std::set<QObject*> opening_;
};

} // namespace

void watchWindow(Window& window)
{
    WindowWatcher::instance().watch(&window);
}

void announceChanged(const Label& label)
{
    if (Announcer* a = announcerOf(label.form()))
        a->changed(label);
}

void forgetAnnouncer(FormBase& form)
{
    if (auto it = announcers().find(&form); it != announcers().end()) {
        QAccessible::deleteAccessibleInterface(it->second.id);
        announcers().erase(it);
    }
}

} // namespace forms::detail
