// The title bar that the runtime draws itself on Wayland, for a window that must not offer a
// minimise or a maximise button: the toolkit's own client-side decoration draws both on every
// window whatever the window asks, and a compositor's server-side decoration cannot be told
// either. It looks like the toolkit's decoration of the other windows (height, colours, title,
// close cross), so that the program's windows still look alike.

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "display.h"
#include "titlebar.h"

namespace forms::detail {

namespace {

enum class Button { none, close, maximise, minimise };

// Sits as a child over the top strip of the window, which its contents margin keeps clear, and
// follows the window through an event filter; buttons are laid out from the right edge, index 0
// being the close button.
class TitleBar : public QWidget {
public:
    static constexpr int height = 30, buttonSize = 18, spacing = 5, rightMargin = 8;

    TitleBar(QWidget& window, const WindowTraits& traits)
        : QWidget(&window)
        , window_(window)
        , maxButton_(traits.maximiseButton)
        , minButton_(traits.minimiseButton)
    {
        // The window's layout starts below the bar, so the bar never covers the menu bar or client
        // area.
        window.setContentsMargins(0, height, 0, 0);
        window.installEventFilter(this);
        setGeometry(0, 0, window.width(), height);
    }

protected:
    // Returns false so the window still handles each event itself; the bar only follows its width
    // and repaints on title, icon, activation and state changes.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
            setGeometry(0, 0, window_.width(), height);
            break;
        case QEvent::WindowTitleChange:
        case QEvent::WindowIconChange:
        case QEvent::ActivationChange:
            update();
            break;
        case QEvent::WindowStateChange:
            update();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QPalette& pal = palette();
        // The title and buttons are drawn in the disabled colour while the window is inactive.
        const QColor ink
            = pal.color(window_.isActiveWindow() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
        p.fillRect(rect(), pal.color(QPalette::Active, QPalette::Window));
        const QIcon icon = window_.windowIcon();
        int left = spacing;
        if (!icon.isNull()) {
            icon.paint(&p, QRect(left, 4, 22, 22));
            left += 22 + spacing;
        }
        QFont font = p.font();
        font.setPixelSize(14);
        p.setFont(font);
        p.setPen(ink);
        // Left edge of the leftmost button less the spacing; buttons() always holds the close
        // button, so the index is never below 0.
        const int right = buttonRect(int(buttons().size()) - 1).left() - spacing;
        // Centred on the whole bar, as the toolkit's decoration centres it, but clear of the
        // icon and the buttons.
        QRect title(0, 0, width(), height);
        // With width 400, no icon (left 5) and three buttons (right 323), the title stays centred
        // unless half its advance exceeds 200 − max(5, 77) = 123, i.e. unless it is wider than 246
        // px; it is then confined to the span 5 to 323.
        if (p.fontMetrics().horizontalAdvance(window_.windowTitle()) / 2
            > width() / 2 - std::max(left, width() - right))
            title = QRect(left, 0, right - left, height);
        p.drawText(title, Qt::AlignCenter | Qt::TextSingleLine, window_.windowTitle());

        QPen pen(ink);
        pen.setWidth(2);
        p.setPen(pen);
        p.setRenderHint(QPainter::Antialiasing);
        const std::vector<Button> shown = buttons();
        for (int i = 0; i < int(shown.size()); ++i) {
            const QRectF r = buttonRect(i);
            if (shown[i] == Button::close) {
                // Half an arm of the cross: 18 / 2.3 / 2 ≈ 3.9 px, a cross about 8 px across.
                const qreal half = r.height() / 2.3 / 2;
                const QPointF c = r.center();
                p.drawLine(c + QPointF(-half, -half), c + QPointF(half, half));
                p.drawLine(c + QPointF(-half, half), c + QPointF(half, -half));
            } else if (shown[i] == Button::maximise) {
                // Antialiasing is off for the axis-aligned square so its 2 px edges stay sharp,
                // then back on for the following buttons.
                p.setRenderHint(QPainter::Antialiasing, false);
                p.drawRect(r.adjusted(4, 5, -4, -5));
                p.setRenderHint(QPainter::Antialiasing);
            } else {
                const QRectF m = r.adjusted(5, 5, -5, -5);
                p.drawLine(m.bottomLeft(), m.bottomRight());
            }
        }
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // A press on no button starts a move by the windowing system, except while maximised or
        // before the window has a native handle.
        pressed_ = buttonAt(event->position().toPoint());
        if (pressed_ == Button::none && !(window_.windowState() & Qt::WindowMaximized) && window_.windowHandle())
            window_.windowHandle()->startSystemMove();
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        const Button released
            = event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint()) : Button::none;
        // A button acts only when pressed and released on itself; pressed_ is cleared on every
        // release, whichever button.
        const Button pressed = std::exchange(pressed_, Button::none);
        if (released == Button::none || released != pressed)
            return;
        if (released == Button::close)
            window_.close();
        else if (released == Button::maximise)
            toggleMaximised();
        else
            window_.showMinimized();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Double-clicking the bare bar maximises or restores only where the window offers a
        // maximise button.
        if (event->button() == Qt::LeftButton && maxButton_ && buttonAt(event->position().toPoint()) == Button::none)
            toggleMaximised();
    }

private:
    // From the right: close, then maximise and minimise where the window has them.
    std::vector<Button> buttons() const
    {
        std::vector<Button> shown{Button::close};
        if (maxButton_)
            shown.push_back(Button::maximise);
        if (minButton_)
            shown.push_back(Button::minimise);
        return shown;
    }

    QRect buttonRect(int i) const
    {
        // With width 400 the buttons start at x 374, 351 and 328, each at y (30 − 18) / 2 = 6.
        return QRect(width() - rightMargin - (i + 1) * buttonSize - i * spacing, (height - buttonSize) / 2, buttonSize,
            buttonSize);
    }

    Button buttonAt(const QPoint& pos) const
    {
        const std::vector<Button> shown = buttons();
        for (int i = 0; i < int(shown.size()); ++i)
            if (buttonRect(i).contains(pos))
                return shown[i];
        return Button::none;
    }

    void toggleMaximised()
    {
        if (window_.windowState() & Qt::WindowMaximized)
            window_.showNormal();
        else
            window_.showMaximized();
    }

    QWidget& window_;
    bool maxButton_, minButton_;
    Button pressed_ = Button::none;
};

} // namespace

QWidget& addTitleBar(QWidget& window, const WindowTraits& traits)
{
    // The window, as parent widget, owns and deletes the bar.
    return *new TitleBar(window, traits);
}

void showTitleBar(QWidget& bar, bool shown)
{
    // Nothing changes when the bar is already in the asked state relative to its window, so the
    // margin is not set again.
    if (bar.isVisibleTo(bar.parentWidget()) == shown)
        return;
    bar.setVisible(shown);
    // The margin follows the bar, so the client area moves up by 30 px when it is hidden and back
    // down when it is shown.
    bar.parentWidget()->setContentsMargins(0, shown ? TitleBar::height : 0, 0, 0);
}

} // namespace forms::detail
