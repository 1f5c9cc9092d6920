// The pointer's rate: every mouse gives the same game. The motions of a sweep are sent as the
// toolkit delivers them, one mouse event per report of the device, each with the device's time;
// the runtime counts at most one MouseMove for a control per 8 ms of that time, each at its own
// place.

#include <cmath>

#include "assets/pictures.h"
#include "game/jeu.h"
#include "shell/accueil.h"
#include "support.h"

using namespace forms;

namespace {

// A motion to a point of the form's client area (pixels) at a device time (ms; 0 for none).
void moveAt(const FormBase& form, QPoint at, quint64 time)
{
    QWidget* s = support::surface(form);
    QMouseEvent event(
        QEvent::MouseMove, QPointF(at), QPointF(s->mapToGlobal(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    event.setTimestamp(time);
    QApplication::sendEvent(s, &event);
}

// A target image and a ball apart, a label, and the MouseMoves they were told, each as its
// control's name and the pixel it was told.
class course : public Form<course> {
public:
    course()
        : Form({.caption = "course", .width = 9000, .height = 7000})
    {
    }

    Label sign{
        this, {.caption = "repère", .left = 150, .top = 4500, .width = 1500, .height = 600}, &course::sign_MouseMove};
    Image target{this, {.left = 1500, .top = 1500, .width = 2775, .height = 2505, .picture = pictures::target},
        &course::target_MouseMove};
    PictureBox ball{this,
        {.left = 6000, .top = 1500, .width = 1635, .height = 1620, .picture = pictures::ball, .autoSize = true},
        &course::ball_MouseMove};

    QStringList told;

private:
    void tell(const char* name, float x, float y)
    {
        told << QString("%1 %2,%3").arg(name).arg(std::lround(x / 15)).arg(std::lround(y / 15));
    }
    void sign_MouseMove(int, int, float x, float y) { tell("sign", x, y); }
    void target_MouseMove(int, int, float x, float y) { tell("target", x, y); }
    void ball_MouseMove(int, int, float x, float y) { tell("ball", x, y); }
};

// Points of the course, in pixels: the target's corner is at 100,100, the ball's at 400,100,
// the label's at 10,300.
const QPoint onTarget(150, 150), onBall(450, 150), onSign(20, 310), nowhere(300, 420);

struct Move {
    QPoint at;
    quint64 time;
};

} // namespace

Q_DECLARE_METATYPE(Move)

class PointerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<support::Seams> seams;

private slots:
    void init() { seams = std::make_unique<support::Seams>(); }
    void cleanup() { seams.reset(); }

    // The same sweep of the game's ball, as mice of each rate report it: its points lost are those
    // of a standard mouse (125 Hz), one for each of its reports over the ball.
    void aSweepCostsTheSameAtEveryRate_data()
    {
        QTest::addColumn<int>("hertz");
        QTest::addColumn<int>("across"); // pixels, left to right
        QTest::addColumn<int>("ms");
        for (int hertz : {1000, 500, 250, 125})
            for (auto [across, ms] : {std::pair{180, 120}, {180, 300}, {130, 45}})
                QTest::addRow("%d Hz, %d px in %d ms", hertz, across, ms) << hertz << across << ms;
    }
    void aSweepCostsTheSameAtEveryRate()
    {
        QFETCH(int, hertz);
        QFETCH(int, across);
        QFETCH(int, ms);
        jeu& game = jeu::instance();
        accueil::instance().show();
        game.show();
        game.Label1.Caption = "500";
        // Across the ball's middle row: it stands at 664,-8, 109 x 108 pixels; the timers stand
        // still on the manual clock.
        const QRect ball(support::pixels(game.glomo.Left, game.glomo.Top), QSize(109, 108));
        const int y = ball.center().y(), from = ball.center().x() - across / 2;
        // The positions a standard mouse reports of the same sweep: one each 8 ms.
        int standard = 0;
        for (int t = 0; t <= ms; t += 8)
            standard += ball.contains(from + across * t / ms, y);
        const quint64 start = 1'000'000;
        for (int report = 0; report * 1000 <= ms * hertz; ++report) {
            const int t = report * 1000 / hertz;
            moveAt(game, QPoint(from + across * t / ms, y), start + quint64(t));
        }
        const int lost = 500 - std::stoi(std::string(game.Label1.Caption));
        QVERIFY2(standard > 2, "the sweep crosses the ball");
        QVERIFY2(std::abs(lost - standard) <= 1,
            qPrintable(QString("%1 points lost at %2 Hz, %3 at 125 Hz").arg(lost).arg(hertz).arg(standard)));
    }

    // A move onto the target and off it within 8 ms catches: the motion that counts is the first,
    // at its own place.
    void aMoveOntoTheTargetAndAwayCatches()
    {
        jeu& game = jeu::instance();
        accueil::instance().show();
        game.show();
        const QPoint target = support::pixels(game.Image1.Left, game.Image1.Top) + QPoint(90, 80);
        moveAt(game, QPoint(20, 500), 2000);
        moveAt(game, target, 2003);
        moveAt(game, QPoint(20, 500), 2005);
        QCOMPARE(std::string(game.Label1.Caption), std::string("1"));
    }

    // What each run of motions tells the controls: at most one MouseMove for each control in 8 ms
    // from the last one that it was told, at the place of the motion that counts.
    void theRateRule_data()
    {
        QTest::addColumn<QList<Move>>("moves");
        QTest::addColumn<QStringList>("told");
        const auto near = [](QPoint p, int dx) { return p + QPoint(dx, dx); };
        QTest::newRow("one control, 8 ms apart") << QList<Move>{{onTarget, 1000}, {near(onTarget, 1), 1003},
            {near(onTarget, 2), 1007}, {near(onTarget, 3), 1008}}
                                                 << QStringList{"target 50,50", "target 53,53"};
        QTest::newRow("counted from the last one told, not the last one seen") << QList<Move>{{onTarget, 1000},
            {near(onTarget, 1), 1005}, {near(onTarget, 2), 1010}, {near(onTarget, 3), 1016},
            {near(onTarget, 4), 1018}} << QStringList{"target 50,50", "target 52,52", "target 54,54"};
        QTest::newRow("each control its own")
            << QList<Move>{{onTarget, 1000}, {onBall, 1001}, {onSign, 1002}, {near(onTarget, 1), 1003},
                   {near(onBall, 1), 1004}, {near(onTarget, 2), 1008}, {near(onBall, 2), 1009}}
            << QStringList{"target 50,50", "ball 50,50", "sign 10,10", "target 52,52", "ball 52,52"};
        QTest::newRow("onto the target and away within 8 ms") << QList<Move>{{nowhere, 1000}, {onTarget, 1002},
            {nowhere, 1004}, {near(onTarget, 1), 1006}} << QStringList{"target 50,50"};
        QTest::newRow("a stall: forty motions queued over the ball in 10 ms") << [] {
            QList<Move> moves;
            for (int i = 0; i < 40; ++i)
                moves.append({onBall + QPoint(i % 7, i % 5), quint64(5000 + i / 4)});
            return moves;
        }() << QStringList{"ball 50,50", "ball 54,52"};
        QTest::newRow("no time: each counts") << QList<Move>{{onTarget, 0}, {near(onTarget, 1), 0},
            {near(onTarget, 2), 0}} << QStringList{"target 50,50", "target 51,51", "target 52,52"};
        QTest::newRow("no time among timed ones") << QList<Move>{{onTarget, 1000}, {near(onTarget, 1), 0},
            {near(onTarget, 2), 1002}} << QStringList{"target 50,50", "target 51,51"};
        QTest::newRow("time that goes back starts again") << QList<Move>{{onTarget, 900000}, {near(onTarget, 1), 1000},
            {near(onTarget, 2), 1004},
            {near(onTarget, 3), 1008}} << QStringList{"target 50,50", "target 51,51", "target 53,53"};
    }
    void theRateRule()
    {
        QFETCH(QList<Move>, moves);
        QFETCH(QStringList, told);
        course& form = course::instance();
        form.told.clear();
        form.show();
        for (const Move& m : moves)
            moveAt(form, m.at, m.time);
        QCOMPARE(form.told, told);
    }
};

QTEST_MAIN(PointerTest)
#include "tst_pointer.moc"
