#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/form.h"
#include "runtime/src/native.h"
#include "runtime/src/platform.h"
#include "runtime/src/text.h"

namespace forms {

namespace detail {

class Surface : public QWidget {
public:
    Surface(FormBase& form, QWidget* parent)
        : QWidget(parent)
        , form_(form)
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The labels and images, bottom first: labels lie under images so that every picture stays
    // whole, and within each kind a later control lies above an earlier one.
    template <class Visit> void eachDrawn(Visit visit) const
    {
        for (Control::Kind kind : {Control::Kind::label, Control::Kind::image})
            for (Control* c : form_.controls())
                if (c->kind() == kind)
                    visit(*c);
    }

    // The topmost shown label or image under the pointer at a device pixel of the window.
    Control* topmostAt(const QPoint& pixel) const
    {
        Control* top = nullptr;
        eachDrawn([&](Control& c) {
            if (shown(c) && covers(*this, surfaceRect(c), pixel))
                top = &c;
        });
        return top;
    }

    // The picture box under the pointer, if any: picture boxes lie above labels and images, and
    // the last one made lies on top.
    PictureBox* boxAt(const QPoint& pixel) const
    {
        PictureBox* top = nullptr;
        for (Control* c : form_.controls())
            if (c->kind() == Control::Kind::pictureBox && c->native() && shown(*c)
                && covers(*this, surfaceRect(*c), pixel))
                top = static_cast<PictureBox*>(c);
        return top;
    }

    void motion(const QPointF& pos, const QMouseEvent& event)
    {
        const Pointer pointer = pointerAt(*this, pos, event.globalPosition());
        if (!realMotion(pointer.global))
            return;
        const int b = buttons(event.buttons()), s = shift(event.modifiers());
        const QPoint pixel = pointer.pixel;
        if (PictureBox* box = boxAt(pixel)) {
            const QPointF at = pos - QPointF(surfaceRect(*box).topLeft());
            const MouseMoveHandler& handler = box->onMouseMove;
            if (handler)
                dispatch([&] { handler(b, s, float(at.x() * twipsPerPixel), float(at.y() * twipsPerPixel)); });
            return;
        }
        Control* c = topmostAt(pixel);
        if (!c)
            return;
        const MouseMoveHandler& handler = c->kind() == Control::Kind::image ? static_cast<Image*>(c)->onMouseMove
                                                                            : static_cast<Label*>(c)->onMouseMove;
        if (!handler)
            return;
        const QPointF at = pos - QPointF(surfaceRect(*c).topLeft());
        dispatch([&] { handler(b, s, float(at.x() * twipsPerPixel), float(at.y() * twipsPerPixel)); });
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        // Rectangle by rectangle: two balls far apart leave two small strips to fill, not the
        // large rectangle that bounds them.
        fillRegion(p, *this, event->region(), resolve(form_.layout.backColor));
        eachDrawn([&](Control& c) {
            const QRect r = surfaceRect(c);
            if (!shown(c) || !event->region().intersects(logicalBounds(*this, r)))
                return;
            if (c.kind() == Control::Kind::image) {
                drawPictureIn(p, *this, r.topLeft(), static_cast<Image&>(c).picture, event->region());
                return;
            }
            const auto& label = static_cast<Label&>(c);
            p.save();
            p.setClipRect(r);
            if (label.BackStyle.stored() != 0)
                p.fillRect(r, resolve(label.BackColor.stored()));
            p.setPen(resolve(label.ForeColor.stored()));
            p.setFont(c.native()->font);
            drawCaption(p, r, QString::fromStdString(label.Caption.stored()));
            p.restore();
        });
        if (form_.window()->boxesOnServer)
            return;
        for (Control* c : form_.controls())
            if (c->kind() == Control::Kind::pictureBox && shown(*c)
                && event->region().intersects(logicalBounds(*this, surfaceRect(*c))))
                paintBox(p, *this, static_cast<PictureBox&>(*c), event->region());
    }

    void mouseMoveEvent(QMouseEvent* event) override { motion(event->position(), *event); }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            Control* c = topmostAt(pointerAt(*this, help->pos(), help->globalPos()).pixel);
            const std::string* tip = nullptr;
            if (c && c->kind() == Control::Kind::image)
                tip = &static_cast<Image*>(c)->ToolTipText;
            else if (c)
                tip = &static_cast<Label*>(c)->ToolTipText;
            if (tip && !tip->empty())
                QToolTip::showText(help->globalPos(), QString::fromStdString(*tip), this, surfaceRect(*c));
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

private:
    static bool shown(const Control& c) { return static_cast<const PlacedControl&>(c).Visible.stored(); }

    FormBase& form_;
};

QRect surfaceRect(const Control& c)
{
    const auto& placed = static_cast<const PlacedControl&>(c);
    QRect r(px(placed.Left.stored()), px(placed.Top.stored()), px(placed.Width.stored()), px(placed.Height.stored()));
    // A picture box that sizes itself takes the size of its picture.
    if (c.kind() == Control::Kind::pictureBox) {
        const auto& box = static_cast<const PictureBox&>(c);
        if (box.autoSize) {
            const QPixmap& picture = pixmap(box.picture);
            if (!picture.isNull())
                r.setSize(picture.deviceIndependentSize().toSize());
        }
    }
    return r;
}

namespace {
bool repaintsAsked = false;
} // namespace

bool takeRepaintsAsked()
{
    return std::exchange(repaintsAsked, false);
}

void updateSurface(FormBase& form, const QRect& rect)
{
    if (!form.window() || !form.window()->surface)
        return;
    repaintsAsked = true;
    QWidget* surface = form.window()->surface;
    // At a ratio that is not whole, a rectangle's edges lie on the nearest device pixels, which
    // can be past its logical edges: one logical pixel more on each side takes them in.
    const qreal ratio = surface->devicePixelRatioF();
    surface->update(ratio == std::floor(ratio) ? rect : rect.adjusted(-1, -1, 1, 1));
}

Window::Window(FormBase& f)
    : form(f)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
}

bool Window::event(QEvent* event)
{
    const bool done = QMainWindow::event(event);
    // The toolkit has just painted what changed and put it on the screen, without the boxes.
    if (event->type() == QEvent::UpdateRequest)
        windowFlushed(*this);
    return done;
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    // An expose is answered from the backing store, which holds no box when the X server draws
    // them: the window's own handling runs first, then the boxes go back on top.
    if (boxesOnServer && watched == static_cast<QObject*>(windowHandle()) && event->type() == QEvent::Expose) {
        watched->event(event);
        windowFlushed(*this);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Window::closeEvent(QCloseEvent* event)
{
    // Closing is unloading: the Unload handler decides, and the runtime destroys the window.
    event->ignore();
    FormBase& f = form;
    dispatch([&f] { f.unload(); });
}

} // namespace detail

namespace {
std::vector<FormBase*>& registry()
{
    static std::vector<FormBase*> forms;
    return forms;
}
} // namespace

FormBase::FormBase(const FormLayout& l, std::function<void(int&)> onUnload)
    : layout(l)
    , onUnload_(std::move(onUnload))
{
    registry().push_back(this);
}

FormBase::~FormBase()
{
    // The controls, members of the derived window, are gone already: drop the widgets at once.
    delete window_;
    auto& forms = registry();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
}

const std::vector<FormBase*>& FormBase::all()
{
    return registry();
}

void FormBase::load()
{
    if (window_)
        return;
    detail::makeAccessible();
    for (Control* c : controls_)
        c->reset();
    auto* w = new detail::Window(*this);
    window_ = w;
    w->setWindowTitle(QString::fromUtf8(layout.caption.data(), qsizetype(layout.caption.size())));
    if (!layout.icon.empty())
        w->setWindowIcon(detail::icon(layout.icon));
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint;
    if (layout.maxButton)
        flags |= Qt::WindowMaximizeButtonHint;
    if (layout.minButton)
        flags |= Qt::WindowMinimizeButtonHint;
    // The toolkit drops the frameless hint while any title bar hint is set.
    if (detail::ownTitleBar(layout))
        flags = Qt::Window | Qt::FramelessWindowHint;
    w->setWindowFlags(flags);
    if (detail::ownTitleBar(layout))
        detail::addTitleBar(*w, layout);
    w->surface = new detail::Surface(*this, w);
    w->setCentralWidget(w->surface);
    detail::startBoxes(*w);
    if (layout.mousePointer == 99 && !layout.mouseIcon.empty())
        w->surface->setCursor(detail::cursor(layout.mouseIcon, w->devicePixelRatioF()));
    for (Control* c : controls_)
        detail::realise(*c, *w);
    const int menuHeight = w->menuWidget() ? w->menuWidget()->sizeHint().height() : 0;
    w->resize(detail::px(layout.width), detail::px(layout.height) + menuHeight + w->contentsMargins().top());
}

void FormBase::show()
{
    load();
    auto* w = window_;
    // A Wayland window never learns that it was minimised; one mapped anew comes on top, and
    // back if it was minimised.
    const bool maximised = layout.windowState == 2;
    auto mapAgain = [w, maximised] {
        w->hide();
        if (maximised)
            w->showMaximized();
        else
            w->show();
    };
    const bool forward = w->shownOnce && w->isVisible() && detail::onWayland();
    if (forward && !detail::compositorActivates()) {
        // This compositor lets no program bring its window forward.
        mapAgain();
        return;
    }
    if (!w->shownOnce && layout.windowState == 2)
        w->showMaximized();
    else if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    if (!w->shownOnce && w->boxesOnServer && w->windowHandle())
        w->windowHandle()->installEventFilter(w);
    w->shownOnce = true;
    // The offscreen platform of the tests has no stacking to change, and says so at each call.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        w->raise();
        w->activateWindow();
    }
    if (forward)
        detail::mapAgainUnlessActivated(*w, mapAgain);
}

void FormBase::unload()
{
    if (!window_)
        return;
    int cancel = 0;
    if (onUnload_)
        onUnload_(cancel);
    if (cancel == 0)
        destroy();
}

void FormBase::destroy()
{
    if (!window_)
        return;
    detail::forgetAccessible(*this);
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        detail::unrealise(**it);
    window_->hide();
    window_->deleteLater();
    window_ = nullptr;
}

WindowVisibility::operator bool() const
{
    return form_.loaded() && form_.window()->isVisible();
}

WindowVisibility& WindowVisibility::operator=(bool visible)
{
    if (visible) {
        // Only Show brings a window forward: a shown window made Visible again stays as it is.
        if (!*this)
            form_.show();
    } else {
        form_.load();
        form_.window()->hide();
    }
    return *this;
}

} // namespace forms
