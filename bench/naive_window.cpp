// The naive design that the display benchmark weighs the game against: a 640x480 window with ten
// timers of 1 ms, each of which moves a ball and repaints the whole window at once, as a program
// that paints from every timer tick would. It ends when its window closes or it is killed.

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

class NaiveWindow : public QWidget {
public:
    NaiveWindow()
    {
        setWindowTitle("naive");
        resize(640, 480);
        setAttribute(Qt::WA_OpaquePaintEvent);
        for (int i = 0; i < 10; ++i) {
            auto* timer = new QTimer(this);
            timer->setInterval(1);
            connect(timer, &QTimer::timeout, this, [this, i] {
                balls_[i % 2] = (balls_[i % 2] + 1) % 500;
                update();
            });
            timer->start();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setBrush(QColor(0x3A, 0x6E, 0xA5));
        for (int b = 0; b < 2; ++b)
            p.drawEllipse(balls_[b], 40 + 200 * b, 109, 108);
    }

private:
    int balls_[2] = {0, 250};
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    NaiveWindow window;
    window.show();
    return QApplication::exec();
}
