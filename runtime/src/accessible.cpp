#include <QAccessible>
#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>

#include "runtime/form.h"
#include "runtime/src/accessible.h"
#include "runtime/src/places.h"
#include "runtime/src/form_window.h"
#include "runtime/src/native.h"
#include "runtime/src/scheduler.h"
#include "runtime/src/text.h"

// What a window shows, told to assistive technology. Buttons and menus are widgets of their own
// and the toolkit speaks for them; the labels, images and picture boxes are only drawn on the
// window's surface, so the surface speaks for them: its children are the window's controls that
// have a place (all but menus and timers), shown or hidden, in layout order, the drawn ones as
// objects of their own. A label is static text named by what it shows; an image or a picture box
// is a graphic named by its tooltip, else by what its picture shows.
//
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

bool onSurface(const Control& c)
{
    return c.kind() == Control::Kind::label || c.kind() == Control::Kind::image
        || c.kind() == Control::Kind::pictureBox;
}

bool placed(const Control& c)
{
    return onSurface(c) || c.kind() == Control::Kind::button;
}

QString graphicName(std::string_view toolTip, Picture picture)
{
    return qstring(toolTip.empty() ? picture.name : toolTip);
}

// Something drawn on a surface, without an object or children of its own, whose text cannot be
// edited.
class OnSurface : public QAccessibleInterface {
public:
    explicit OnSurface(QWidget* surface)
        : surface_(surface)
    {
    }

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return surface_ ? surface_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(surface_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }

protected:
    QPointer<QWidget> surface_;
};

// A label, an image or a picture box of a surface. It has no object of its own, so the toolkit's
// cache keeps it by id, and the window forgets it when it unloads.
class Drawn : public OnSurface, public QAccessibleImageInterface {
public:
    Drawn(Control& control, QWidget* surface)
        : OnSurface(surface)
        , control_(control)
    {
    }

    bool isValid() const override { return surface_ && control_.native(); }

    QAccessible::Role role() const override { return label() ? QAccessible::StaticText : QAccessible::Graphic; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (const Label* l = label())
                return qstring(l->Caption.stored());
            if (control_.kind() == Control::Kind::pictureBox)
                return graphicName({}, static_cast<const PictureBox&>(control_).picture);
            const auto& image = static_cast<const Image&>(control_);
            return graphicName(image.ToolTipText, image.picture);
        }
        // A label's tooltip says more than its text; an image's is its name already.
        if (t == QAccessible::Description && label())
            return qstring(label()->ToolTipText);
        return {};
    }

    QRect rect() const override
    {
        if (!surface_)
            return {};
        const QRect r = surfaceRect(control_);
        return QRect(surface_->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible
            = !surface_ || !surface_->isVisible() || !static_cast<const PlacedControl&>(control_).Visible.stored();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ImageInterface && !label())
            return static_cast<QAccessibleImageInterface*>(this);
        return nullptr;
    }

    QString imageDescription() const override { return text(QAccessible::Name); }
    QSize imageSize() const override { return rect().size(); }
    QPoint imagePosition() const override { return rect().topLeft(); }

private:
    const Label* label() const
    {
        return control_.kind() == Control::Kind::label ? &static_cast<const Label&>(control_) : nullptr;
    }

    Control& control_;
};

// The interfaces of the drawn controls of loaded windows, by control.
std::unordered_map<const Control*, QAccessible::Id>& drawn()
{
    static std::unordered_map<const Control*, QAccessible::Id> ids;
    return ids;
}

QAccessibleInterface* drawnInterface(Control& c)
{
    auto& ids = drawn();
    if (auto it = ids.find(&c); it != ids.end())
        return QAccessible::accessibleInterface(it->second);
    Window* w = c.form().window();
    if (!w || !c.native())
        return nullptr;
    auto* iface = new Drawn(c, w->surface);
    ids.emplace(&c, QAccessible::registerAccessibleInterface(iface));
    return iface;
}

QAccessibleInterface* interfaceOf(Control& c)
{
    if (onSurface(c))
        return drawnInterface(c);
    return c.native() ? QAccessible::queryAccessibleInterface(c.native()->widget.data()) : nullptr;
}

// A window's surface: its children are the window's controls that have a place, in layout order.
class SurfaceInterface : public QAccessibleWidget {
public:
    SurfaceInterface(QWidget* surface, FormBase& form)
        : QAccessibleWidget(surface, QAccessible::Client)
        , form_(form)
    {
    }

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const std::vector<Control*> all = children();
        return index >= 0 && index < int(all.size()) ? interfaceOf(*all[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<Control*> all = children();
        for (int i = 0; i < int(all.size()); ++i)
            if (interfaceOf(*all[i]) == child)
                return i;
        return -1;
    }

    // The topmost shown control at a point of the screen, in the order the surface draws them.
    QAccessibleInterface* childAt(int x, int y) const override
    {
        Control* top = topmost(form_, [&](Control& c) {
            QAccessibleInterface* iface = interfaceOf(c);
            return iface && !iface->state().invisible && iface->rect().contains(x, y);
        });
        return top ? interfaceOf(*top) : nullptr;
    }

private:
    std::vector<Control*> children() const
    {
        std::vector<Control*> all;
        for (Control* c : form_.controls())
            if (placed(*c) && c->native())
                all.push_back(c);
        return all;
    }

    FormBase& form_;
};

// A message box is an alert: a reader says its title and its text as it opens, as it does for
// the system's own.
class MessageBoxInterface : public QAccessibleWidget {
public:
    explicit MessageBoxInterface(QWidget* box)
        : QAccessibleWidget(box, QAccessible::AlertMessage)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        const auto* box = static_cast<QMessageBox*>(widget());
        if (t == QAccessible::Name)
            return box->windowTitle();
        if (t == QAccessible::Description)
            return box->text();
        return QAccessibleWidget::text(t);
    }
};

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
            connect(w, &QObject::destroyed, this, [this, key] { watched_.erase(key); opening_.erase(key); });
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

QAccessibleInterface* factory(const QString& key, QObject* object)
{
    // A window asked about is watched, and the toolkit speaks for it.
    if (key == QLatin1String("QMainWindow"))
        if (auto* w = dynamic_cast<Window*>(object)) {
            WindowWatcher::instance().watch(w);
            return nullptr;
        }
    if (key == QLatin1String("QMessageBox"))
        return new MessageBoxInterface(static_cast<QWidget*>(object));
    // The surface is a plain widget to the toolkit: it is known by its window.
    if (key != QLatin1String("QWidget") || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* w = dynamic_cast<Window*>(widget->parentWidget()); w && w->surface == widget)
        return new SurfaceInterface(widget, w->form);
    return nullptr;
}

void notify(QAccessibleInterface* iface, QAccessible::Event type)
{
    if (!iface)
        return;
    QAccessibleEvent event(iface, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void makeAccessible()
{
    // The toolkit asks the factories installed last first, so this one must come after the
    // application's own, which speaks for every widget.
    static const bool installed = (QAccessible::installFactory(factory), true);
    (void)installed;
}

void accessibleChanged(Control& c, const void* property)
{
    if (!placed(c) || !c.native())
        return;
    const auto& p = static_cast<const PlacedControl&>(c);
    // A move made by a timer's tick is animation: told at every step it would drown a reader in
    // events, so its place is only read when asked for.
    const bool moved = property == &p.Left || property == &p.Top || property == &p.Width || property == &p.Height;
    if (moved && servingTimers())
        return;
    // With no assistive technology listening there is no one to tell.
    if (!QAccessible::isActive())
        return;
    if (property == &p.Visible) {
        // A widget tells of its own showing and hiding.
        if (onSurface(c))
            notify(interfaceOf(c), p.Visible.stored() ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    } else if (moved) {
        notify(interfaceOf(c), QAccessible::LocationChanged);
    } else if (c.kind() == Control::Kind::label && property == &static_cast<const Label&>(c).Caption) {
        const auto& label = static_cast<const Label&>(c);
        notify(interfaceOf(c), QAccessible::NameChanged);
        // Spoken only of a shown label of a shown window.
        if (label.Visible.stored() && c.form().window()->isVisible())
            if (Announcer* a = announcerOf(c.form()))
                a->changed(label);
    }
}

void forgetAccessible(FormBase& form)
{
    if (auto it = announcers().find(&form); it != announcers().end()) {
        QAccessible::deleteAccessibleInterface(it->second.id);
        announcers().erase(it);
    }
    auto& ids = drawn();
    for (Control* c : form.controls()) {
        auto it = ids.find(c);
        if (it == ids.end())
            continue;
        notify(QAccessible::accessibleInterface(it->second), QAccessible::ObjectDestroyed);
        QAccessible::deleteAccessibleInterface(it->second);
        ids.erase(it);
    }
}

} // namespace forms::detail
