// The game window: its first state, the score, catching the target, winning, the balls' motion
// and bounces, contacts and defeat. Timers run on the manual clock; the pointer's motion is
// sent as real mouse events to whatever widget lies under it.

#include <QTimer>
#include <set>

#include "game/jeu.h"
#include "shell/accueil.h"
#include "shell/gagne.h"
#include "support.h"

using namespace forms;

namespace {

// The direction timers that are enabled, as letters in the order h, g, b, d.
std::string directions(Timer& h, Timer& g, Timer& b, Timer& d)
{
    std::string s;
    for (auto [timer, letter] : {std::pair{&h, 'h'}, {&g, 'g'}, {&b, 'b'}, {&d, 'd'}})
        if (timer->Enabled)
            s += letter;
    return s;
}

QPoint centre(const PictureBox& box)
{
    return support::pixels(box.Left, box.Top) + QPoint(support::px(box.Width) / 2, support::px(box.Height) / 2);
}

} // namespace

class GameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<support::Seams> seams;
    jeu& game = jeu::instance();
    int wiggle = 0;

    std::string score() { return game.Label1.Caption; }
    std::string glomoDirections() { return directions(game.h1, game.g1, game.b1, game.d1); }
    std::string zarnDirections() { return directions(game.h2, game.g2, game.b2, game.d2); }

    // One movement of the pointer over the target; successive calls never land on the very same
    // pixel, so that each is a real movement.
    void catchTarget()
    {
        const QRect target(support::pixels(game.Image1.Left, game.Image1.Top), QSize(185, 167));
        for (int y = target.top() + 5; y < target.bottom(); y += 10)
            for (int x = target.left() + 5; x < target.right(); x += 10) {
                const QPoint at(x + wiggle % 2, y);
                if (!covered(game.glomo, at) && !covered(game.zarn, at)) {
                    ++wiggle;
                    support::moveTo(game, at);
                    return;
                }
            }
        QFAIL("the balls cover the whole target");
    }
    static bool covered(PictureBox& ball, QPoint at)
    {
        return ball.Visible && QRect(support::pixels(ball.Left, ball.Top), QSize(109, 108)).contains(at);
    }
    void touch(PictureBox& ball) { support::moveTo(game, centre(ball) + QPoint(wiggle++ % 2, 0)); }

    void setDirections(Timer& h, Timer& g, Timer& b, Timer& d, const std::string& on)
    {
        h.Enabled = on.find('h') != std::string::npos;
        g.Enabled = on.find('g') != std::string::npos;
        b.Enabled = on.find('b') != std::string::npos;
        d.Enabled = on.find('d') != std::string::npos;
    }
    // Timers due together are served most recently enabled first: enabled again after the
    // direction timers that a test sets, the bounce controllers look at the place the test wrote
    // before any step moves the ball.
    void controllersLookFirst()
    {
        for (Timer* t : {&game.Timer1, &game.Timer2}) {
            t->Enabled = false;
            t->Enabled = true;
        }
    }

private slots:
    void init()
    {
        seams = std::make_unique<support::Seams>();
        accueil::instance().show();
        game.show();
    }
    void cleanup() { seams.reset(); }

    void aGameStartsInItsFirstState()
    {
        QCOMPARE(score(), std::string("0"));
        QVERIFY(bool(game.glomo.Visible));
        QVERIFY(!bool(game.zarn.Visible));
        QCOMPARE(std::pair(float(game.Image1.Left), float(game.Image1.Top)), std::pair(4440.0f, 3240.0f));
        QCOMPARE(std::pair(float(game.glomo.Left), float(game.glomo.Top)), std::pair(9960.0f, -120.0f));
        QCOMPARE(std::pair(float(game.zarn.Left), float(game.zarn.Top)), std::pair(600.0f, -120.0f));
        QVERIFY(game.Timer1.Enabled && game.Timer2.Enabled);
        QCOMPARE(glomoDirections() + zarnDirections(), std::string());
        QVERIFY(support::window(game)->windowState() & Qt::WindowMaximized);
        QCOMPARE(game.Label1.ForeColor.stored(), colour::highlightText);
        QCOMPARE(game.layout.mousePointer, 99);
        QCOMPARE(game.layout.mouseIcon, pictures::pointer);
        QCOMPARE(support::window(game)->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint),
            Qt::WindowFlags());
    }

    // The game window offers no way out of maximised: one that the window manager un-maximises
    // all the same maximises itself again; minimised, it stays minimised until shown.
    void theGameWindowStaysMaximised()
    {
        QWidget* w = support::window(game);
        w->showNormal();
        QTRY_VERIFY(w->windowState() & Qt::WindowMaximized);
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(w->isMinimized());
        game.show();
        QTRY_VERIFY(!w->isMinimized() && (w->windowState() & Qt::WindowMaximized));
    }

    // A manager that keeps the window in its place (a tiling compositor) answers every request
    // to maximise with the state the window asked from: the window asks once for each change of
    // the manager's, not again at each answer, and maximises itself again once the manager
    // lets it.
    void aManagerThatRefusesToMaximiseIsAskedOnce()
    {
        QWidget* w = support::window(game);
        QTRY_VERIFY(w->windowState() & Qt::WindowMaximized);
        struct Tiling : QObject {
            int asks = 0;
            bool refuses = true;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                auto* window = static_cast<QWidget*>(watched);
                if (event->type() == QEvent::WindowStateChange && window->windowState() & Qt::WindowMaximized) {
                    ++asks;
                    if (refuses)
                        QTimer::singleShot(0, window, [window] { window->setWindowState(Qt::WindowNoState); });
                }
                return false;
            }
        } tiling;
        w->installEventFilter(&tiling);
        for (const int round : {1, 2}) {
            // The offscreen platform echoes each state that the window sets a moment later, as a
            // manager that maximised it: a few requests, then none.
            tiling.asks = 0;
            w->setWindowState(Qt::WindowNoState); // the manager tiles it
            QTest::qWait(100);
            QVERIFY2(tiling.asks <= 4, qPrintable(QString("round %1: %2 requests").arg(round).arg(tiling.asks)));
            tiling.asks = 0;
            QTest::qWait(100);
            QCOMPARE(tiling.asks, 0);
            QVERIFY(!(w->windowState() & Qt::WindowMaximized));
        }
        tiling.refuses = false;
        w->setWindowState(Qt::WindowMaximized); // the manager maximises it: no refusal is kept
        QCoreApplication::processEvents();
        w->setWindowState(Qt::WindowNoState);
        QTRY_VERIFY(w->windowState() & Qt::WindowMaximized);
        w->removeEventFilter(&tiling);
    }

    void thresholds_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("secondBall");
        QTest::addColumn<bool>("won");
        QTest::newRow("0") << "0"
                           << "1" << false << false;
        QTest::newRow("50") << "50"
                            << "51" << false << false;
        QTest::newRow("51") << "51"
                            << "52" << true << false;
        QTest::newRow("100") << "100"
                             << "101" << true << false;
        QTest::newRow("101") << "101"
                             << "102" << true << true;
    }
    void thresholds()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, secondBall);
        QFETCH(bool, won);
        game.Label1.Caption = before.toStdString();
        catchTarget();
        QCOMPARE(QString::fromStdString(score()), after);
        QCOMPARE(bool(game.zarn.Visible), secondBall);
        QCOMPARE(bool(game.Visible), !won);
        QVERIFY(game.loaded());
        QCOMPARE(bool(gagné::instance().Visible), won);
        QVERIFY(std::pair(float(game.Image1.Left), float(game.Image1.Top)) != std::pair(4440.0f, 3240.0f));
    }

    void aScoreBackAtFiftyKeepsTheSecondBall()
    {
        game.Label1.Caption = "51";
        catchTarget();
        game.Label1.Caption = "3";
        catchTarget();
        QVERIFY(bool(game.zarn.Visible));
    }

    void theTargetJumpsToItsThirtyTwoPlaces()
    {
        const std::set<float> tops{1000, 2000, 3000, 4000};
        const std::set<float> lefts{1000, 2000, 3000, 4000, 6000, 7000, 8000, 9000};
        std::set<std::pair<float, float>> seen;
        for (int i = 0; i < 3000; ++i) {
            game.Label1.Caption = "0";
            catchTarget();
            QCOMPARE(score(), std::string("1"));
            const float left = game.Image1.Left, top = game.Image1.Top;
            QVERIFY2(lefts.count(left) && tops.count(top), qPrintable(QString("%1, %2").arg(left).arg(top)));
            seen.insert({left, top});
        }
        QCOMPARE(seen.size(), size_t(32));
    }

    void aWinHidesTheGameWhichGoesOn()
    {
        game.Label1.Caption = "101";
        catchTarget();
        QVERIFY(!bool(game.Visible));
        QVERIFY(bool(gagné::instance().Visible));
        QCOMPARE(score(), std::string("102"));
        const float top = game.glomo.Top;
        testing::advance(160);
        QVERIFY(float(game.glomo.Top) != top);

        // "C'est parti !" shows the same game; the next catch wins again, with one win window.
        QMainWindow* won = support::window(gagné::instance());
        support::click(accueil::instance().Command1);
        QVERIFY(bool(game.Visible));
        QCOMPARE(score(), std::string("102"));
        catchTarget();
        QVERIFY(!bool(game.Visible));
        QCOMPARE(score(), std::string("103"));
        QCOMPARE(support::window(gagné::instance()), won);

        // Closing the win window brings the welcome window forward; the game stays hidden.
        support::close(gagné::instance());
        QVERIFY(!gagné::instance().loaded());
        QVERIFY(bool(accueil::instance().Visible));
        QVERIFY(!bool(game.Visible));
        QVERIFY(game.loaded());
    }

    void onlyClosingTheGameWindowStartsANewGame()
    {
        game.Label1.Caption = "7";
        testing::advance(320);
        const float left = game.glomo.Left;
        support::click(accueil::instance().Command1); // a second press: nothing changes
        QCOMPARE(score(), std::string("7"));
        QCOMPARE(float(game.glomo.Left), left);
        support::close(game);
        QVERIFY(!game.loaded());
        support::click(accueil::instance().Command1);
        QCOMPARE(score(), std::string("0"));
        QCOMPARE(float(game.glomo.Left), 9960.0f);
        QVERIFY(!bool(game.zarn.Visible));
    }

    void aBallOverTheTargetTakesTheMotion()
    {
        game.Label1.Caption = "5";
        game.glomo.Left = game.Image1.Left;
        game.glomo.Top = game.Image1.Top;
        support::moveTo(game, support::pixels(game.Image1.Left, game.Image1.Top) + QPoint(10, 10));
        QCOMPARE(score(), std::string("4"));
        QCOMPARE(float(game.Image1.Left), 4440.0f);
    }

    // The controllers' ticks. A row sets a ball's place and direction timers just before its
    // controller's tick, which is served before the direction timers due at the same time.
    void bounces_data()
    {
        QTest::addColumn<int>("ball");
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("left");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        for (int ball : {1, 2}) {
            const QByteArray b = ball == 1 ? "glomo " : "zarn ";
            // Over the top: the diagonals heading up are mirrored; otherwise the kick-off timer.
            QTest::newRow(b + "top, up-right") << ball << -50.f << 5000.f << "d"
                                               << "b";
            QTest::newRow(b + "top, up-left") << ball << -50.f << 5000.f << "h"
                                              << "g";
            QTest::newRow(b + "top, nothing: kick-off") << ball << -50.f << 5000.f << "" << (ball == 1 ? "g" : "b");
            // Left, bottom, right: the diagonals heading out are mirrored, the others left alone.
            QTest::newRow(b + "left, down-left") << ball << 3000.f << -50.f << "g"
                                                 << "b";
            QTest::newRow(b + "left, up-left") << ball << 3000.f << -50.f << "h"
                                               << "d";
            QTest::newRow(b + "left, heading back") << ball << 3000.f << -50.f << "b"
                                                    << "b";
            QTest::newRow(b + "left, nothing") << ball << 3000.f << -50.f << ""
                                               << "";
            QTest::newRow(b + "bottom, down-right") << ball << 6250.f << 5000.f << "b"
                                                    << "d";
            QTest::newRow(b + "bottom, down-left") << ball << 6250.f << 5000.f << "g"
                                                   << "h";
            QTest::newRow(b + "bottom, heading back") << ball << 6250.f << 5000.f << "d"
                                                      << "d";
            QTest::newRow(b + "right, up-right") << ball << 3000.f << 10250.f << "d"
                                                 << "h";
            QTest::newRow(b + "right, down-right") << ball << 3000.f << 10250.f << "b"
                                                   << "g";
            QTest::newRow(b + "right, heading back") << ball << 3000.f << 10250.f << "g"
                                                     << "g";
            // On a limit value the ball is inside.
            QTest::newRow(b + "on the top-left limits") << ball << 0.f << 0.f << "h"
                                                        << "h";
            QTest::newRow(b + "on the bottom-right limits") << ball << 6200.f << 10200.f << "b"
                                                            << "b";
            QTest::newRow(b + "inside, nothing") << ball << 3000.f << 5000.f << ""
                                                 << "";
            // Corners: the first limit in the order top, left, bottom, right decides.
            QTest::newRow(b + "top-left corner") << ball << -50.f << -50.f << "h"
                                                 << "g";
            QTest::newRow(b + "bottom-left corner") << ball << 6250.f << -50.f << "g"
                                                    << "b";
            QTest::newRow(b + "bottom-right corner") << ball << 6250.f << 10250.f << "b"
                                                     << "d";
            // Both downward timers at once: each limit below the top leaves one timer again.
            QTest::newRow(b + "double, left") << ball << 3000.f << -50.f << "gb"
                                              << "b";
            QTest::newRow(b + "double, right") << ball << 3000.f << 10250.f << "gb"
                                               << "g";
            QTest::newRow(b + "double, bottom") << ball << 6250.f << 5000.f << "gb"
                                                << "d";
        }
        // The kick-off writes its timer alone: with the other downward timer on, both run.
        QTest::newRow("glomo top, heading back down-right") << 1 << -50.f << 5000.f << "b"
                                                            << "gb";
        QTest::newRow("glomo top, kick-off already on") << 1 << -50.f << 5000.f << "g"
                                                        << "g";
        QTest::newRow("zarn top, heading back down-left") << 2 << -50.f << 5000.f << "g"
                                                          << "gb";
    }
    void bounces()
    {
        QFETCH(int, ball);
        QFETCH(float, top);
        QFETCH(float, left);
        QFETCH(QString, before);
        QFETCH(QString, after);
        PictureBox& b = ball == 1 ? game.glomo : game.zarn;
        b.Top = top;
        b.Left = left;
        if (ball == 1)
            setDirections(game.h1, game.g1, game.b1, game.d1, before.toStdString());
        else
            setDirections(game.h2, game.g2, game.b2, game.d2, before.toStdString());
        controllersLookFirst();
        testing::advance(16);
        QCOMPARE(QString::fromStdString(ball == 1 ? glomoDirections() : zarnDirections()), after);
    }

    void bothBallsCrossingTheTopLeftCorner()
    {
        // glomo: turned down-left; further ticks above the top change nothing, its kick-off
        // timer being on already; below the top, still left of the field, it goes down-right.
        // zarn: turned down-left, then its kick-off adds down-right; left of the field it keeps
        // down-right alone.
        for (PictureBox* ball : {&game.glomo, &game.zarn}) {
            ball->Top = -50;
            ball->Left = -50;
        }
        setDirections(game.h1, game.g1, game.b1, game.d1, "h");
        setDirections(game.h2, game.g2, game.b2, game.d2, "h");
        controllersLookFirst();
        testing::advance(16);
        QCOMPARE(glomoDirections() + "/" + zarnDirections(), std::string("g/g"));
        for (PictureBox* ball : {&game.glomo, &game.zarn}) {
            ball->Top = -50;
            ball->Left = -50;
        }
        controllersLookFirst();
        testing::advance(16);
        QCOMPARE(glomoDirections() + "/" + zarnDirections(), std::string("g/gb"));
        for (PictureBox* ball : {&game.glomo, &game.zarn}) {
            ball->Top = 100;
            ball->Left = -50;
        }
        controllersLookFirst();
        testing::advance(16);
        QCOMPARE(glomoDirections() + "/" + zarnDirections(), std::string("b/b"));
    }

    void theFirstTicksSetBothBallsOff()
    {
        testing::advance(16); // the controllers' first ticks: the kick-offs
        QCOMPARE(glomoDirections() + "/" + zarnDirections(), std::string("g/b"));
        QCOMPARE(float(game.glomo.Top), -120.0f);
        testing::advance(16); // the first step of each
        QCOMPARE(std::pair(float(game.glomo.Top), float(game.glomo.Left)), std::pair(80.0f, 9760.0f));
        QCOMPARE(std::pair(float(game.zarn.Top), float(game.zarn.Left)), std::pair(80.0f, 800.0f));
    }

    void aBallWithNoDirectionStaysPut()
    {
        game.Timer1.Enabled = false;
        game.glomo.Top = 3000;
        testing::advance(1000);
        QCOMPARE(std::pair(float(game.glomo.Top), float(game.glomo.Left)), std::pair(3000.0f, 9960.0f));
    }

    void tenMinutesOfPlayTakeBothBallsAcrossTheWholeField()
    {
        // From a fresh game with the second ball shown. On every frame each ball runs exactly one
        // direction timer and takes exactly one diagonal step, through every bounce too (a frame
        // without a step would be a visible hitch, one of 400 twips straight down the two
        // downward timers ticking together); it never lies more than a step outside the field,
        // and over the ten minutes it reaches every edge of the field.
        game.zarn.Visible = true;
        struct Track {
            PictureBox* ball;
            std::string (GameTest::*directions)();
            float top, left;
            float minTop = 1e9f, maxTop = -1e9f, minLeft = 1e9f, maxLeft = -1e9f;
            int corner = 0;
        };
        Track tracks[] = {
            {&game.glomo, &GameTest::glomoDirections, -120, 9960}, {&game.zarn, &GameTest::zarnDirections, -120, 600}};
        testing::advance(16); // the kick-offs
        for (int frame = 1; frame <= 10 * 60 * 1000 / 16; ++frame) {
            testing::advance(16);
            for (Track& t : tracks) {
                const std::string dirs = (this->*t.directions)();
                const float top = t.ball->Top, left = t.ball->Left;
                const QString where = QString("frame %1: %2, %3 %4").arg(frame).arg(top).arg(left).arg(dirs.c_str());
                QVERIFY2(dirs.size() == 1, qPrintable(where));
                QVERIFY2(std::abs(top - t.top) == 200 && std::abs(left - t.left) == 200, qPrintable(where));
                // A step beyond the field at most; in a corner the limits are handled one after the
                // other, so the ball may take one more step across the second.
                const float reach = t.corner > 0 ? 400 : 200;
                QVERIFY2(
                    top >= -reach && top <= 6200 + reach && left >= -reach && left <= 10200 + reach, qPrintable(where));
                const bool outTop = top < 0 || top > 6200, outLeft = left < 0 || left > 10200;
                t.corner = outTop && outLeft ? 2 : std::max(0, t.corner - 1);
                t.top = top, t.left = left;
                t.minTop = std::min(t.minTop, top), t.maxTop = std::max(t.maxTop, top);
                t.minLeft = std::min(t.minLeft, left), t.maxLeft = std::max(t.maxLeft, left);
            }
        }
        for (const Track& t : tracks) {
            qInfo("%s: Left %g to %g, Top %g to %g", t.ball == &game.glomo ? "glomo" : "zarn", double(t.minLeft),
                double(t.maxLeft), double(t.minTop), double(t.maxTop));
            QVERIFY(t.minLeft <= 0 && t.maxLeft >= 10200 && t.minTop <= 0 && t.maxTop >= 6200);
        }
    }

    void contacts_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("defeat");
        QTest::newRow("2") << "2"
                           << "1" << false;
        QTest::newRow("1") << "1"
                           << "0" << true;
        QTest::newRow("0") << "0"
                           << "-1" << true;
    }
    void contacts()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, defeat);
        game.Label1.Caption = before.toStdString();
        touch(game.glomo);
        QCOMPARE(QString::fromStdString(score()), after);
        QCOMPARE(seams->boxes.size(), size_t(defeat ? 1 : 0));
        QCOMPARE(bool(game.glomo.Visible), !defeat);
        QCOMPARE(bool(game.Timer1.Enabled), !defeat);
    }

    void aHiddenBallCostsNothing()
    {
        game.Label1.Caption = "3";
        touch(game.zarn);
        QCOMPARE(score(), std::string("3"));
    }

    void aDefeatStopsAndHidesEverything_data()
    {
        QTest::addColumn<bool>("byZarn");
        QTest::newRow("glomo") << false;
        QTest::newRow("zarn") << true;
    }
    void aDefeatStopsAndHidesEverything()
    {
        QFETCH(bool, byZarn);
        game.zarn.Visible = true;
        game.zarn.Top = 4000;
        testing::advance(160); // under way
        game.Label1.Caption = "3";
        // A sweep across the ball: each movement costs a point until the defeat hides it.
        for (int i = 0; i < 5; ++i)
            touch(byZarn ? game.zarn : game.glomo);
        QCOMPARE(score(), std::string("0"));
        QCOMPARE(seams->boxes.size(), size_t(1));
        QCOMPARE(seams->boxes[0].prompt, std::string("Désolé vous avez perdu!"));
        QCOMPARE(seams->boxes[0].title, std::string("C'est tout!"));
        QCOMPARE(seams->boxes[0].style, style::information);
        for (Timer* t : {&game.h1, &game.g1, &game.b1, &game.d1, &game.h2, &game.g2, &game.b2, &game.d2, &game.Timer1,
                 &game.Timer2})
            QVERIFY(!bool(t->Enabled));
        QVERIFY(!game.glomo.Visible && !game.zarn.Visible && !game.Image1.Visible);
        // Frozen: nothing moves, the score stays, the window stays shown.
        const auto places = std::tuple(float(game.glomo.Top), float(game.zarn.Left), score());
        testing::advance(1000);
        QCOMPARE(std::tuple(float(game.glomo.Top), float(game.zarn.Left), score()), places);
        catchTarget();
        QCOMPARE(score(), std::string("0"));
        QVERIFY(bool(game.Visible));
        QVERIFY(seams->ends.empty());
        // "C'est parti !" brings back the same frozen game.
        support::click(accueil::instance().Command1);
        QCOMPARE(score(), std::string("0"));
        QVERIFY(!bool(game.Image1.Visible));
    }
};

QTEST_MAIN(GameTest)
#include "tst_game.moc"
