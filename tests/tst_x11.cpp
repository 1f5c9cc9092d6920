// The pointer and the windows on a real X server, run by e2e/test_x11.py under Xvfb with its
// screen split into two monitors side by side, which the toolkit scales by 1 and 2
// (QT_SCREEN_SCALE_FACTORS, in either order). Other clients of the server move the pointer and
// destroy windows.

#include <QLoggingCategory>
#include <QScopeGuard>
#include <QScreen>
#include <QWindow>
#include <cstdlib>
#include <dlfcn.h>
#include <optional>
#include <xcb/xcb.h>

#include "assets/pictures.h"
#include "support.h"

using namespace forms;

namespace {

// A target image, and the MouseMoves it was told.
class course : public Form<course> {
public:
    course()
        : Form({.caption = "course", .width = 6000, .height = 5000})
    {
    }

    Image target{this, {.left = 1500, .top = 1500, .width = 2775, .height = 2505, .picture = pictures::target},
        &course::target_MouseMove};

    int told = 0;

private:
    void target_MouseMove(int, int, float, float) { ++told; }
};

// The player's hand: XTest's motions, which the X server makes as a mouse's, from a connection of
// its own. Its library is loaded as the end-to-end tests load it (xdirect.py): the build has no
// headers for it.
class Hand {
public:
    Hand()
    {
        x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!x11_ || !xtst_)
            return;
        open_ = reinterpret_cast<Open>(dlsym(x11_, "XOpenDisplay"));
        sync_ = reinterpret_cast<Sync>(dlsym(x11_, "XSync"));
        close_ = reinterpret_cast<Close>(dlsym(x11_, "XCloseDisplay"));
        motion_ = reinterpret_cast<Motion>(dlsym(xtst_, "XTestFakeMotionEvent"));
        if (open_ && sync_ && close_ && motion_)
            display_ = open_(nullptr);
    }
    ~Hand()
    {
        if (display_)
            close_(display_);
    }
    Hand(const Hand&) = delete;
    Hand& operator=(const Hand&) = delete;

    bool ready() const { return display_ != nullptr; }
    // One motion to a device pixel of the X screen.
    void move(QPoint to) { motion_(display_, -1, to.x(), to.y(), 0); }
    // Waits until the server has made the motions.
    void sync() { sync_(display_, 0); }

private:
    using Open = void* (*)(const char*);
    using Sync = int (*)(void*, int);
    using Close = int (*)(void*);
    using Motion = int (*)(void*, int, int, int, unsigned long);
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    Open open_ = nullptr;
    Sync sync_ = nullptr;
    Close close_ = nullptr;
    Motion motion_ = nullptr;
    void* display_ = nullptr;
};

xcb_connection_t* toolkit()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

// Waits until the server has done what the connection asked.
void sync(xcb_connection_t* c)
{
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// What the toolkit says about the X server's errors, seen by the test rather than printed. It
// says them among its debug messages (Qt 6.4) or as warnings; its other debug messages are
// dropped.
QStringList errorsSaid;
void hear(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains("XCB error"))
        errorsSaid << message;
    else if (type != QtDebugMsg || qstrcmp(context.category, "qt.qpa.xcb") != 0)
        qt_message_output(type, context, message);
}

} // namespace

class X11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<support::Seams> seams;
    xcb_connection_t* other = nullptr;
    xcb_window_t root = 0;
    std::optional<Hand> hand;

    // The monitor that the toolkit scales by 2.
    static QScreen* scaledScreen()
    {
        for (QScreen* s : QGuiApplication::screens())
            if (s->devicePixelRatio() == 2)
                return s;
        return nullptr;
    }

    // The course, shown on that monitor; its client area's corner on the X screen, in device pixels.
    QPoint showOn(QScreen* screen)
    {
        course& form = course::instance();
        form.told = 0;
        form.show();
        QWidget* window = support::window(form);
        window->move(screen->geometry().topLeft() + QPoint(40, 30));
        if (!QTest::qWaitFor([&] { return window->screen() == screen && window->devicePixelRatioF() == 2; }))
            return {};
        QTest::qWait(100);
        xcb_translate_coordinates_reply_t* corner = xcb_translate_coordinates_reply(
            other, xcb_translate_coordinates(other, xcb_window_t(window->winId()), root, 0, 0), nullptr);
        if (!corner)
            return {};
        const QPoint at(corner->dst_x, corner->dst_y);
        std::free(corner);
        return at;
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        // As the program does: every motion the X server sends reaches the surface.
        QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
        QVERIFY2(QGuiApplication::screens().size() == 2 && scaledScreen(),
            "two monitors, one of them scaled by 2 (RandR 1.5 monitors, QT_SCREEN_SCALE_FACTORS)");
        other = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(other));
        root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        hand.emplace();
        QVERIFY2(hand->ready(), "libXtst and libX11 (libxtst6, libx11-6) on the display");
    }
    void cleanupTestCase()
    {
        hand.reset();
        if (other)
            xcb_disconnect(other);
    }
    void init() { seams = std::make_unique<support::Seams>(); }
    void cleanup() { seams.reset(); }

    // Two motions that the program reads only after both happened: onto a device pixel at or
    // beside the target's edge, then away. The first is judged at its own device pixel (on a
    // monitor of ratio 2 a logical pixel holds four), wherever the monitor lies on the screen,
    // not where the pointer stands when the program reads it.
    void aHeldMotionIsJudgedAtItsDevicePixel_data()
    {
        QTest::addColumn<bool>("far"); // from the target's last device pixel, else its first
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("told");
        QTest::newRow("first column and row") << false << QPoint(0, 0) << 1;
        QTest::newRow("a device pixel left of the first column") << false << QPoint(-1, 0) << 0;
        QTest::newRow("a device pixel above the first row") << false << QPoint(0, -1) << 0;
        QTest::newRow("last column and row") << true << QPoint(0, 0) << 1;
        QTest::newRow("a device pixel right of the last column") << true << QPoint(1, 0) << 0;
        QTest::newRow("a device pixel below the last row") << true << QPoint(0, 1) << 0;
    }
    void aHeldMotionIsJudgedAtItsDevicePixel()
    {
        QFETCH(bool, far);
        QFETCH(QPoint, offset);
        QFETCH(int, told);
        course& form = course::instance();
        const QPoint corner = showOn(scaledScreen());
        QVERIFY2(!corner.isNull(), "the course did not come onto the monitor scaled by 2");
        const QWidget& surface = *support::surface(form);
        const QRect target = detail::deviceRect(surface, detail::surfaceRect(form.target));
        const QPoint onto = corner + (far ? target.bottomRight() : target.topLeft()) + offset;
        const QPoint away = corner + target.bottomRight() + QPoint(60, 60);
        hand->move(away);
        hand->sync();
        QTest::qWait(50);
        QCOMPARE(form.told, 0);
        hand->move(onto);
        hand->move(away);
        hand->sync();
        QTest::qWait(200);
        QCOMPARE(form.told, told);
    }

    // A window destroyed by another client: the toolkit goes on asking things of it until it
    // lets it go, and the server's errors about them are silenced; once the server has answered
    // a request sent after that, the window is forgotten, and an error about its id (which may
    // name something else by then) is said as any other.
    void aDestroyedWindowIsForgottenOnceItsErrorsAreIn()
    {
        errorsSaid.clear();
        const QtMessageHandler previous = qInstallMessageHandler(hear);
        QLoggingCategory::setFilterRules("qt.qpa.xcb.debug=true");
        const auto restore = qScopeGuard([&] {
            QLoggingCategory::setFilterRules(QString());
            qInstallMessageHandler(previous);
        });
        course& form = course::instance();
        form.show();
        QPointer<QWidget> window = support::window(form);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const xcb_window_t id = xcb_window_t(window->winId());
        xcb_destroy_window(other, id);
        sync(other);
        QTRY_VERIFY(!form.loaded() && !window);

        // Something that the server answers after the toolkit let the window go: a window of the
        // toolkit's connection made and destroyed, whose events the toolkit reads.
        xcb_connection_t* c = toolkit();
        const uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        const xcb_window_t passing = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, passing, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &structure);
        xcb_destroy_window(c, passing);
        xcb_flush(c);
        QTest::qWait(200);
        QVERIFY2(errorsSaid.isEmpty(), qPrintable(errorsSaid.join('\n')));

        // The id made anew by the toolkit's connection, and a request that the server refuses.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_free_pixmap(c, id);
        xcb_destroy_window(c, id);
        xcb_flush(c);
        const QString named = QString("resource id: %1,").arg(id);
        QTRY_VERIFY2(errorsSaid.size() == 1 && errorsSaid[0].contains(named),
            qPrintable(QString("errors said: [%1], expected one naming %2").arg(errorsSaid.join("; ")).arg(named)));
    }
};

QTEST_MAIN(X11Test)
#include "tst_x11.moc"
