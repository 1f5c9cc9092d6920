// Picture boxes moving on a real display, where the display server draws them over what the
// toolkit paints: after every move the window on the screen must be the window without its boxes
// with the boxes laid on it, bottom first, within the client area. Run by test_boxes.py under Xvfb
// at the scales it gives (QT_SCALE_FACTOR), and on weston nested in that Xvfb at the scales of
// weston's output, where the window is maximised at the output's corner and the screen is read
// from the X server named by BOXES_X_DISPLAY; the screenshots of a failure go to BOXES_OUT.

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <xcb/xcb.h>

#include "assets/pictures.h"
#include "support.h"

using namespace forms;

namespace {

PictureBoxLayout ball(float left, float top)
{
    return {.left = left,
        .top = top,
        .width = 1635,
        .height = 1620,
        .picture = pictures::ball,
        .backColor = colour::desktop,
        .autoSize = true,
        .borderStyle = 0};
}

bool onWayland()
{
    return QGuiApplication::platformName().startsWith("wayland");
}

// A menu bar above the surface, a label, an image, and two balls, the later one on top. On
// Wayland, maximised with the runtime's own title bar, at a known place.
class field : public Form<field> {
public:
    field()
        : Form({.caption = "boxes",
            .backColor = 0x00000000,
            .width = 9000,
            .height = 6000,
            .windowState = onWayland() ? WindowState::maximised : WindowState::normal,
            .maxButton = !onWayland(),
            .minButton = !onWayland()})
    {
    }

    Menu fichier{this, {.caption = "fichier"}};
    Label Label1{this,
        {.caption = "repère",
            .left = 5400,
            .top = 600,
            .width = 1500,
            .height = 600,
            .foreColor = 0x00FFFFFF,
            .backColor = 0x00800000}};
    Image Image1{this, {.left = 1500, .top = 1500, .width = 2775, .height = 2505, .picture = pictures::target}};
    PictureBox A{this, ball(0, 0)};
    PictureBox B{this, ball(3600, 3000)};
};

// The window as the X server holds it, in device pixels: on Wayland, the corner of the screen of
// the X server that shows weston's output.
QImage screen(const QWidget& window)
{
    xcb_connection_t* c = nullptr;
    xcb_drawable_t drawable = 0;
    if (onWayland()) {
        static xcb_connection_t* const x = xcb_connect(std::getenv("BOXES_X_DISPLAY"), nullptr);
        c = x;
        drawable = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    } else {
        c = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        drawable = xcb_window_t(window.winId());
    }
    const QSize size = window.size() * window.devicePixelRatioF();
    xcb_get_image_reply_t* reply = xcb_get_image_reply(c,
        xcb_get_image(
            c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, 0, 0, uint16_t(size.width()), uint16_t(size.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    QImage image = QImage(xcb_get_image_data(reply), size.width(), size.height(), QImage::Format_RGB32).copy();
    std::free(reply);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] |= 0xff000000;
    }
    return image;
}

// Lets the toolkit paint what it was asked to and the display server draw everything sent to it
// (a compositor, at its next frame, then into the X server).
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QTest::qWait(onWayland() ? 40 : 10);
    }
}

} // namespace

class tst_boxes : public QObject {
    Q_OBJECT

private slots:
    void init() { seams = new support::Seams; }
    void cleanup() { delete seams; }

    void movesLeaveTheWindowAsIfPaintedWhole()
    {
        QVERIFY(QGuiApplication::platformName() == "xcb" || onWayland());
        field f;
        // A window made here goes before the test ends, whatever its course.
        struct Unload {
            field& f;
            ~Unload() { f.destroy(); }
        } unload{f};
        f.show();
        QWidget* window = f.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        settle();
        const qreal ratio = window->devicePixelRatioF();
        QWidget* surface = support::surface(f);
        const QRect client = detail::deviceRect(*surface, surface->rect());

        // The window without its boxes, and each box's look, as the toolkit paints them.
        forms::testing::invoke([&] {
            f.A.Visible = false;
            f.B.Visible = false;
        });
        settle();
        const QImage bare = screen(*window);
        // A box's look at its place: at a ratio that is not whole, each edge lies on its nearest
        // device pixel, so the size in device pixels goes with the place.
        const auto look = [&](const QSize& size) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(detail::resolve(colour::desktop));
            QPainter p(&image);
            const QPixmap& picture
                = ratio == 1 ? detail::pixmap(pictures::ball) : detail::pixmap(pictures::ball, ratio);
            const QRectF all(QPointF(0, 0), QSizeF(image.size()));
            p.drawPixmap(all, picture, all); // one to one, whatever the picture's own ratio
            return image;
        };
        forms::testing::invoke([&] {
            f.A.Visible = true;
            f.B.Visible = true;
        });

        const auto expect = [&] {
            QImage image = bare;
            QPainter p(&image);
            p.setClipRect(client);
            for (const PictureBox* box : {&f.A, &f.B})
                if (box->Visible) {
                    const QRect at = detail::deviceRect(*surface, detail::surfaceRect(*box));
                    p.drawImage(at.topLeft(), look(at.size()));
                }
            return image;
        };
        const auto check = [&](const QString& when) {
            const QImage wanted = expect();
            QImage seen;
            // A compositor on a busy machine may show a frame late, never a wrong one for long.
            for (int tries = onWayland() ? 20 : 1; tries > 0; --tries) {
                settle();
                seen = screen(*window);
                if (seen == wanted)
                    return true;
            }
            if (const char* out = std::getenv("BOXES_OUT")) {
                seen.save(QString("%1/seen.png").arg(out));
                wanted.save(QString("%1/wanted.png").arg(out));
            }
            for (int y = 0; y < seen.height(); ++y)
                for (int x = 0; x < seen.width(); ++x)
                    if (seen.pixel(x, y) != wanted.pixel(x, y)) {
                        qWarning("%s: first difference at device pixel %d,%d (%08x seen, %08x wanted)",
                            qPrintable(when), x, y, seen.pixel(x, y), wanted.pixel(x, y));
                        return false;
                    }
            return false;
        };
        QVERIFY(check("both balls shown"));

        // A diagonal walk as the game's steps go, out of the top edge under the menu bar, over the
        // image, under the other ball and over the label; then the same back.
        const struct {
            float left, top;
        } legs[] = {{195, -60}, {195, 195}, {195, -195}, {-195, -195}};
        int step = 0;
        for (const auto& leg : legs)
            for (int i = 0; i < 12; ++i, ++step) {
                forms::testing::invoke([&] {
                    f.A.Top = f.A.Top + leg.top;
                    f.A.Left = f.A.Left + leg.left;
                });
                QVERIFY(check(QString("step %1, ball at %2,%3").arg(step).arg(float(f.A.Left)).arg(float(f.A.Top))));
            }

        // Hidden, shown, and after another window covered it and went away.
        forms::testing::invoke([&] { f.B.Visible = false; });
        QVERIFY(check("the upper ball hidden"));
        forms::testing::invoke([&] { f.B.Visible = true; });
        QVERIFY(check("the upper ball shown again"));
        QWidget cover;
        cover.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        cover.setGeometry(window->geometry());
        cover.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cover));
        settle();
        cover.close();
        QTest::qWait(100);
        QVERIFY(check("uncovered"));
    }

private:
    support::Seams* seams = nullptr;
};

QTEST_MAIN(tst_boxes)
#include "tst_boxes.moc"
