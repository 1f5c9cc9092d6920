// An hour of play on the manual clock under a seeded storm of pointer moves: catches, contacts,
// wins, defeats, the game window closed and opened again, the win window closed. After every
// event and every frame the game must hold together: the score is the text of a whole number,
// each ball lies within the play field but for the step it may have taken past a limit, each
// defeat shows exactly one message box, and nothing grows as games come and go.

#include <QRegularExpression>
#include <fstream>
#include <random>

#include "game/jeu.h"
#include "shell/accueil.h"
#include "shell/gagne.h"
#include "support.h"

using namespace forms;

namespace {

constexpr long long frameMs = 16;
constexpr long long hourFrames = 60 * 60 * 1000 / frameMs;

// The resident set of the process, in KiB.
long long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long long kib = 0;
    while (status >> key) {
        if (key == "VmRSS:" && status >> kib)
            return kib;
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true; // AddressSanitizer holds freed memory back: the resident set says nothing
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

} // namespace

class SoakTest : public QObject {
    Q_OBJECT

    std::unique_ptr<support::Seams> seams;
    jeu& game = jeu::instance();
    std::mt19937 random{20261213};
    int wiggle = 0;
    QPoint last; // of the pointer: a move to the very same point is no movement

    int widgetsSeen[2] = {-1, -1}; // at a fresh game, without and with the win window loaded

    // Per ball: in how many more frames it may still lie two steps out, after a corner.
    int cornerFrames[2] = {0, 0};

    struct Tally {
        long long catches = 0, contacts = 0, wins = 0, defeats = 0, closings = 0, reopenings = 0, winClosings = 0;
    } tally;

    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    // A window's Visible, read without loading it.
    static bool shown(FormBase& form) { return form.loaded() && bool(form.Visible); }

    std::string score() const { return game.Label1.Caption.stored(); }

    static bool covers(const PictureBox& ball, QPoint at)
    {
        return ball.Visible.stored()
            && QRect(support::pixels(ball.Left.stored(), ball.Top.stored()), QSize(109, 108)).contains(at);
    }

    // The whole state checked after every event and frame; the message names the moment.
    void check(const char* when)
    {
        if (!game.loaded())
            return;
        static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
        const QString s = QString::fromStdString(score());
        QVERIFY2(whole.match(s).hasMatch(), qPrintable(QString("%1: score text \"%2\"").arg(when, s)));
        const PictureBox* balls[] = {&game.glomo, &game.zarn};
        for (int i = 0; i < 2; ++i) {
            const float top = balls[i]->Top.stored(), left = balls[i]->Left.stored();
            // A ball turns once it is past a limit, so it may lie one step of 200 twips beyond
            // it; in a corner the limits are handled one after the other, so for a frame or two
            // it may take one more step across the second.
            const float reach = cornerFrames[i] > 0 ? 400 : 200;
            QVERIFY2(top >= -reach && top <= 6200 + reach && left >= -reach && left <= 10200 + reach,
                qPrintable(QString("%1: %2 at Top %3, Left %4").arg(when, i ? "zarn" : "glomo").arg(top).arg(left)));
        }
    }

    void frame()
    {
        testing::advance(frameMs);
        if (!game.loaded())
            return;
        const PictureBox* balls[] = {&game.glomo, &game.zarn};
        for (int i = 0; i < 2; ++i) {
            const float top = balls[i]->Top.stored(), left = balls[i]->Left.stored();
            const bool outTop = top < 0 || top > 6200, outLeft = left < 0 || left > 10200;
            cornerFrames[i] = outTop && outLeft ? 2 : std::max(0, cornerFrames[i] - 1);
        }
        check("after a frame");
    }

    void openGame()
    {
        const bool fresh = !game.loaded();
        support::click(accueil::instance().Command1);
        QVERIFY(shown(game));
        if (fresh) {
            cornerFrames[0] = cornerFrames[1] = 0;
            ++tally.reopenings;
            // A game window opened afresh makes as many widgets as the last one did, the last
            // one's all gone: nothing piles up as games come and go.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const bool winLoaded = gagné::instance().loaded();
            const int widgets = int(QApplication::allWidgets().size());
            int& seen = widgetsSeen[winLoaded ? 1 : 0];
            if (seen < 0)
                seen = widgets;
            QCOMPARE(widgets, seen);
        }
        check("after opening the game");
    }

    void catchTarget()
    {
        if (!game.Image1.Visible.stored() || !shown(game))
            return;
        const QRect target(support::pixels(game.Image1.Left.stored(), game.Image1.Top.stored()), QSize(185, 167));
        // Successive moves alternate by a pixel, so that each is a real movement.
        const QPoint at
            = target.topLeft() + QPoint(5 + pick(target.width() - 10) + wiggle % 2, 5 + pick(target.height() - 10));
        if (covers(game.glomo, at) || covers(game.zarn, at) || at == last)
            return;
        ++wiggle;
        const int before = std::stoi(score());
        const bool winShown = shown(gagné::instance());
        support::moveTo(game, last = at);
        ++tally.catches;
        check("after a catch");
        QVERIFY2(std::stoi(score()) == before + 1,
            qPrintable(QString("a catch at %1,%2 took the score from %3 to %4; glomo at %5,%6 %7, zarn at %8,%9 %10")
                           .arg(at.x())
                           .arg(at.y())
                           .arg(before)
                           .arg(QString::fromStdString(score()))
                           .arg(support::px(game.glomo.Left.stored()))
                           .arg(support::px(game.glomo.Top.stored()))
                           .arg(game.glomo.Visible.stored())
                           .arg(support::px(game.zarn.Left.stored()))
                           .arg(support::px(game.zarn.Top.stored()))
                           .arg(game.zarn.Visible.stored())));
        if (before > 100) {
            QVERIFY(!shown(game));
            QVERIFY(shown(gagné::instance()));
            if (!winShown)
                ++tally.wins;
        }
    }

    void touchBall()
    {
        PictureBox* ball = chance(0.5) ? &game.glomo : &game.zarn;
        if (!ball->Visible.stored() || !shown(game))
            return;
        const QPoint at = support::pixels(ball->Left.stored(), ball->Top.stored())
            + QPoint(20 + pick(70) + wiggle % 2, 20 + pick(70));
        // A ball a step past the left or top limit lies partly outside the window.
        if (!support::surface(game)->rect().contains(at) || at == last)
            return;
        ++wiggle;
        const int before = std::stoi(score());
        const size_t boxes = seams->boxes.size();
        support::moveTo(game, last = at);
        ++tally.contacts;
        check("after a contact");
        QCOMPARE(std::stoi(score()), before - 1);
        const bool defeat = before - 1 < 1;
        QCOMPARE(seams->boxes.size(), boxes + (defeat ? 1 : 0));
        if (defeat) {
            ++tally.defeats;
            QCOMPARE(seams->boxes.back().prompt, std::string("Désolé vous avez perdu!"));
            QVERIFY(!game.glomo.Visible.stored() && !game.zarn.Visible.stored() && !game.Image1.Visible.stored());
        }
    }

private slots:
    void init()
    {
        seams = std::make_unique<support::Seams>();
        accueil::instance().show();
    }
    void cleanup() { seams.reset(); }

    void anHourOfStormyPlay()
    {
        openGame();
        // Each game a different player: how often they catch the target and how often they
        // brush a ball, so that some games are won and others lost.
        double catchRate = 0, contactRate = 0;
        const auto newPlayer = [&] {
            catchRate = 0.01 + 0.09 * std::uniform_real_distribution<double>(0, 1)(random);
            contactRate = 0.01 + 0.06 * std::uniform_real_distribution<double>(0, 1)(random);
        };
        newPlayer();
        long long settledKiB = 0;
        for (long long f = 1; f <= hourFrames; ++f) {
            frame();
            if (QTest::currentTestFailed())
                return;
            if (chance(catchRate))
                catchTarget();
            if (chance(contactRate))
                touchBall();
            const bool won = shown(gagné::instance());
            const bool lost = game.loaded() && !game.Timer1.Enabled.stored();
            if (won && chance(0.01)) {
                // The win window closed brings the welcome window forward; the hidden game goes on.
                support::close(gagné::instance());
                ++tally.winClosings;
                QVERIFY(!gagné::instance().loaded());
                if (chance(0.5))
                    openGame(); // the same game, shown again: its next catch wins again
            }
            if ((lost && chance(0.02)) || (shown(game) && chance(0.0003))) {
                support::close(game);
                ++tally.closings;
                QVERIFY(!game.loaded());
            }
            if (!game.loaded() && chance(0.05)) {
                openGame();
                newPlayer();
            } else if (game.loaded() && !shown(game) && !won && chance(0.05)) {
                openGame();
            }
            if (QTest::currentTestFailed())
                return;
            // Repaints, deferred deletions and what else the event loop has, once a second.
            if (f % 64 == 0)
                QCoreApplication::processEvents();
            // Nothing piles up: from ten minutes on, with games come and gone, the resident set
            // stays where it was (4 MiB of slack for the allocator's own moods).
            if (f == hourFrames / 6)
                settledKiB = residentKiB();
            if (f == hourFrames && !sanitized)
                QVERIFY2(residentKiB() - settledKiB < 4096,
                    qPrintable(
                        QString("the resident set grew from %1 KiB to %2 KiB").arg(settledKiB).arg(residentKiB())));
        }
        qInfo("an hour: %lld catches, %lld contacts, %lld wins, %lld defeats, %lld game windows closed, %lld opened, "
              "%lld win windows closed",
            tally.catches, tally.contacts, tally.wins, tally.defeats, tally.closings, tally.reopenings,
            tally.winClosings);
        QVERIFY(
            tally.wins > 0 && tally.defeats > 0 && tally.closings > 0 && tally.reopenings > 1 && tally.winClosings > 0);
    }
};

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
