#include <QAccessible>
#include <QAccessibleWidget>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <unordered_map>

#include "runtime/form.h"
#include "runtime/src/accessible.h"
#include "runtime/src/announcer.h"
#include "runtime/src/form_window.h"
#include "runtime/src/native.h"
#include "runtime/src/on_surface.h"
#include "runtime/src/places.h"
#include "runtime/src/scheduler.h"
#include "runtime/src/text.h"

// What a window shows, told to assistive technology. Buttons and menus are widgets of their own
// and the toolkit speaks for them; the labels, images and picture boxes are only drawn on the
// window's surface, so the surface speaks for them: its children are the window's controls that
// have a place (all but menus and timers), shown or hidden, in layout order, the drawn ones as
// objects of their own. A label is static text named by what it shows; an image or a picture box
// is a graphic named by its tooltip, else by what its picture shows. A window in which nothing
// takes the focus speaks through its announcer (announcer.cpp).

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

QAccessibleInterface* factory(const QString& key, QObject* object)
{
    // A window asked about is watched, and the toolkit speaks for it.
    if (key == QLatin1String("QMainWindow"))
        if (auto* w = dynamic_cast<Window*>(object)) {
            watchWindow(*w);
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
            announceChanged(label);
    }
}

void forgetAccessible(FormBase& form)
{
    forgetAnnouncer(form);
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
