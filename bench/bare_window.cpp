// The display benchmark's toolkit baseline: a bare Qt window, the least a Qt program can show.
//
//   bare_window          an empty black window of the welcome window's client size (start-up
//                        time and peak memory)
//   bare_window follow   a 640x480 black window with a 185x167 block and a small score box: a real
//                        pointer motion onto the block moves it to another place and repaints the
//                        old place, the new one and the score box (the shortest road from the
//                        pointer to the screen)
//   bare_window tick     a maximised black window with one 109x108 child moved one diagonal step
//                        every 16 ms on a precise timer (the best cadence the X server can see)

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {

class Block : public QWidget {
public:
    explicit Block(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0x3A, 0x6E, 0xA5)); }
};

class BareWindow : public QWidget {
public:
    explicit BareWindow(const char* mode)
        : follow_(std::strcmp(mode, "follow") == 0)
    {
        setWindowTitle("bare");
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(follow_);
        resize(follow_ ? QSize(640, 480) : QSize(537, 343));
        if (std::strcmp(mode, "tick") == 0) {
            auto* ball = new Block(this);
            ball->setGeometry(0, 0, 109, 108);
            auto* timer = new QTimer(this);
            timer->setTimerType(Qt::PreciseTimer);
            connect(timer, &QTimer::timeout, this, [ball] {
                static int step = 0;
                step = (step + 1) % 30;
                ball->move(13 * step, 13 * step);
            });
            timer->start(16);
            setWindowState(Qt::WindowMaximized);
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        for (const QRect& r : event->region())
            p.fillRect(r, Qt::black);
        if (follow_) {
            p.fillRect(block_, QColor(0xFF, 0x80, 0xC0));
            p.fillRect(score_, Qt::white);
        }
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!follow_ || !block_.contains(event->position().toPoint()))
            return;
        update(block_);
        block_.moveTo(block_.left() == 296 ? QPoint(67, 67) : QPoint(296, 216));
        update(block_);
        update(score_);
    }

private:
    const bool follow_;
    QRect block_{296, 216, 185, 167};
    const QRect score_{0, 24, 65, 33};
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    BareWindow window(argc > 1 ? argv[1] : "");
    window.show();
    return QApplication::exec();
}
