// What the game's handlers cost: the ticks of the game window's ten timers per 16 ms frame, and
// one catch of the target, each beside the same work done by a window whose handlers do nothing,
// which is the form runtime's own share.

#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "bench/bench.h"
#include "game/jeu.h"

using bench::Clock;
using bench::micros;
using bench::Runs;
using bench::Session;
using bench::settle;

namespace {

// Ten timers that tick every frame and a picture that takes pointer motion, all with handlers that
// do nothing but count: what the runtime costs on its own.
class idle : public forms::Form<idle> {
public:
    idle()
        : Form({.caption = "idle", .backColor = forms::colour::menuText, .width = 11880, .height = 8595})
    {
    }

    forms::Timer t0{this, {.interval = 1}, &idle::tick};
    forms::Timer t1{this, {.interval = 1}, &idle::tick};
    forms::Timer t2{this, {.interval = 1}, &idle::tick};
    forms::Timer t3{this, {.interval = 1}, &idle::tick};
    forms::Timer t4{this, {.interval = 1}, &idle::tick};
    forms::Timer t5{this, {.interval = 1}, &idle::tick};
    forms::Timer t6{this, {.interval = 1}, &idle::tick};
    forms::Timer t7{this, {.interval = 1}, &idle::tick};
    forms::Timer t8{this, {.interval = 1}, &idle::tick};
    forms::Timer t9{this, {.interval = 1}, &idle::tick};
    forms::Image target{
        this, {.left = 4440, .top = 3240, .width = 2775, .height = 2505, .picture = pictures::target}, &idle::move};

    long long ticks = 0, moves = 0;

private:
    void tick() { ++ticks; }
    void move(int, int, float, float) { ++moves; }
};

constexpr int runs = 7;
constexpr int frames = 3750; // 60 s of game time
constexpr int catchesPerRun = 2000;
constexpr int catchesPerGame = 50; // the score goes back to "0" after so many, below every threshold

template <class T> void keep(const T& value)
{
    asm volatile("" : : "g"(&value) : "memory");
}

// --- Ticks -------------------------------------------------------------------------------------

struct Ticks {
    double perFrame; // microseconds of handler work per frame, the runtime's serving included
    double perTick; // the same per timer tick served
    double ticksPerFrame;
};

// Loads the window in its first state and runs `frames` frames of the manual clock. Only the
// serving of the due timers is timed; the repaints that they ask for run between frames.
Ticks runFrames(forms::FormBase& form)
{
    form.show();
    settle();
    double total = 0;
    long long ticks = 0;
    for (int f = 0; f < frames; ++f) {
        ticks += forms::testing::activeTimers();
        const auto start = Clock::now();
        forms::testing::advance(static_cast<long long>(bench::frameMs));
        total += micros(Clock::now() - start);
        settle();
    }
    Session::closeAll();
    return {total / frames, total / double(ticks), double(ticks) / frames};
}

// One diagonal step of a ball as the game writes it: each place through its text and back.
double stepConversionsNs()
{
    constexpr int n = 200000;
    Runs r;
    for (int run = 0; run < runs; ++run) {
        float top = 3000, left = 5000;
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            const double d = (i & 16) ? 200 : -200;
            top = forms::toSingle(forms::leadingNumber(forms::toText(top)) + d);
            left = forms::toSingle(forms::leadingNumber(forms::toText(left)) - d);
        }
        r.add(micros(Clock::now() - start) * 1000 / n);
        keep(top), keep(left);
    }
    return r.mid();
}

// One write of a ball's Top, which moves the ball on the screen; the repaint runs after it, untimed.
double placeWriteUs(forms::PictureBox& ball)
{
    constexpr int n = 2000;
    Runs r;
    for (int run = 0; run < runs; ++run) {
        double total = 0;
        for (int i = 0; i < n; ++i) {
            const float top = (i & 1) ? 3000 : 3200;
            const auto start = Clock::now();
            ball.Top = top;
            total += micros(Clock::now() - start);
            settle();
        }
        r.add(total / n);
    }
    return r.mid();
}

void ticks()
{
    std::printf("\n== Game ticks: %d s of game time (%d frames of %g ms), %d runs, medians (min-max)\n",
        int(frames * bench::frameMs / 1000), frames, bench::frameMs, runs);
    Runs idleFrame, idleTick, gameFrame, gameTick, idleRate, gameRate;
    for (int run = 0; run < runs; ++run) {
        const Ticks i = runFrames(idle::instance());
        idleFrame.add(i.perFrame), idleTick.add(i.perTick), idleRate.add(i.ticksPerFrame);
        const Ticks g = runFrames(jeu::instance());
        gameFrame.add(g.perFrame), gameTick.add(g.perTick), gameRate.add(g.ticksPerFrame);
    }
    std::printf("  %-44s %18s %12s %8s %9s\n", "", "per frame (us)", "per tick", "ticks", "of 16 ms");
    const auto row = [](const char* what, const Runs& frame, const Runs& tick, const Runs& rate) {
        std::printf("  %-44s %7.2f (%.2f-%.2f) %9.3f us %8.2f %8.3f %%\n", what, frame.mid(), frame.lo(), frame.hi(),
            tick.mid(), rate.mid(), 100 * frame.mid() / bench::frameBudgetUs);
    };
    row("baseline: ten timers, empty handlers", idleFrame, idleTick, idleRate);
    row("game window: ten timers, the game's handlers", gameFrame, gameTick, gameRate);
    std::printf("  game / baseline: %.2fx per frame, %.2fx per tick\n", gameFrame.mid() / idleFrame.mid(),
        gameTick.mid() / idleTick.mid());

    // Where a tick of a direction timer goes: the text round trip of Top and Left, and the two
    // writes that move the ball.
    const double conversions = stepConversionsNs();
    jeu& game = jeu::instance();
    game.show();
    settle();
    const double shown = placeWriteUs(game.glomo);
    const double hidden = placeWriteUs(game.zarn);
    Session::closeAll();
    std::printf("  one ball step, Top and Left through their texts and back: %.0f ns\n", conversions);
    std::printf(
        "  one write of a ball's Top (a step makes two): shown ball %.2f us, hidden ball %.2f us\n", shown, hidden);
}

// --- Catches -----------------------------------------------------------------------------------

// A point of the target's picture with no ball over it, moved by one pixel from the last one so
// that the runtime sees a real movement even when the target lands where it was.
bool pointOn(const forms::Image& target, std::initializer_list<const forms::PictureBox*> balls, int i, QPoint& at)
{
    const QRect r = forms::detail::surfaceRect(target);
    for (const QPoint p : {r.center(), r.topLeft() + QPoint(8, 8), r.bottomRight() - QPoint(8, 8),
             r.topRight() + QPoint(-8, 8), r.bottomLeft() + QPoint(8, -8)}) {
        at = p + QPoint(i & 1, 0);
        if (std::none_of(balls.begin(), balls.end(), [&](const forms::PictureBox* ball) {
                return ball->Visible && forms::detail::surfaceRect(*ball).contains(at);
            }))
            return true;
    }
    return false;
}

// Sends one pointer movement to the window's surface, as the toolkit routes a real one.
double moveOver(QWidget* surface, QPoint at)
{
    QMouseEvent event(
        QEvent::MouseMove, QPointF(at), QPointF(surface->mapToGlobal(at)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    const auto start = Clock::now();
    QApplication::sendEvent(surface, &event);
    return micros(Clock::now() - start);
}

// The conversions and draws of one catch on their own: two strict reads of the score, two
// re-seeded draws into the places' texts, and the raise by one.
double catchConversionsNs()
{
    constexpr int n = 100000;
    Runs r;
    for (int run = 0; run < runs; ++run) {
        std::string score = "0";
        float top = 0, left = 0;
        const auto start = Clock::now();
        for (int i = 0; i < n; ++i) {
            keep(forms::toNumber(score) > 50);
            keep(forms::toNumber(score) > 100);
            forms::reseed();
            top = forms::toSingle(std::floor(forms::checked(double(forms::rnd()) * 5.0f)) < 2 ? "2000 " : "3000 ");
            forms::reseed();
            left = forms::toSingle(std::floor(forms::checked(double(forms::rnd()) * 9.0f)) < 4 ? "4000 " : "7000");
            score = forms::toText(forms::checked(forms::leadingNumber(score) + 1));
            if (i % catchesPerGame == catchesPerGame - 1)
                score = "0";
        }
        r.add(micros(Clock::now() - start) * 1000 / n);
        keep(top), keep(left), keep(score);
    }
    return r.mid();
}

void catches(Session& session)
{
    std::printf("\n== Catches: %d pointer movements over the target per run, the score back to \"0\" every %d, "
                "%d runs, medians (min-max)\n",
        catchesPerRun, catchesPerGame, runs);
    Runs idleMove, idlePaint, gameMove, gamePaint, gamePixels;
    long long missed = 0, wrongScores = 0, idleMissed = 0;
    for (int run = 0; run < runs; ++run) {
        idle& probe = idle::instance();
        probe.show();
        settle();
        QWidget* surface = probe.window()->surface;
        double move = 0, paint = 0;
        const long long before = probe.moves;
        for (int i = 0; i < catchesPerRun; ++i) {
            QPoint at;
            pointOn(probe.target, {}, i, at);
            move += moveOver(surface, at);
            const auto start = Clock::now();
            settle();
            paint += micros(Clock::now() - start);
        }
        idleMissed += catchesPerRun - (probe.moves - before);
        idleMove.add(move / catchesPerRun), idlePaint.add(paint / catchesPerRun);
        Session::closeAll();

        jeu& game = jeu::instance();
        game.show();
        settle();
        surface = game.window()->surface;
        bench::PaintTally tally;
        tally.watch(game);
        move = 0, paint = 0;
        int done = 0;
        long long resetPixels = 0;
        for (int i = 0; i < catchesPerRun; ++i) {
            if (i % catchesPerGame == 0) {
                // Not a catch: its repaint is left out of the catches' tally.
                const long long before = tally.pixels;
                game.Label1.Caption = "0";
                settle();
                resetPixels += tally.pixels - before;
            }
            QPoint at;
            if (!pointOn(game.Image1, {&game.glomo, &game.zarn}, i, at)) {
                ++missed;
                continue;
            }
            move += moveOver(surface, at);
            const auto start = Clock::now();
            settle();
            paint += micros(Clock::now() - start);
            ++done;
            if (i % catchesPerGame == catchesPerGame - 1 && std::string(game.Label1.Caption) != "50")
                ++wrongScores;
        }
        gameMove.add(move / done), gamePaint.add(paint / done),
            gamePixels.add(double(tally.pixels - resetPixels) / done);
        Session::closeAll();
    }
    std::printf("  %-46s %22s %22s\n", "", "handling (us)", "then the repaint (us)");
    const auto row = [](const char* what, const Runs& move, const Runs& paint) {
        std::printf("  %-46s %8.2f (%.2f-%.2f) %8.2f (%.2f-%.2f)\n", what, move.mid(), move.lo(), move.hi(),
            paint.mid(), paint.lo(), paint.hi());
    };
    row("baseline: movement over a picture, no-op handler", idleMove, idlePaint);
    row("game window: one catch (Image1_MouseMove)", gameMove, gamePaint);
    std::printf(
        "  game / baseline: %.2fx handling, %.2fx with the repaint (the baseline's is a pass of the event\n"
        "  loop with nothing to paint); a catch repaints %.0f px: the target's old and new places and the score\n",
        gameMove.mid() / idleMove.mid(), (gameMove.mid() + gamePaint.mid()) / (idleMove.mid() + idlePaint.mid()),
        gamePixels.mid());
    std::printf("  of a catch, its conversions and draws on their own: %.0f ns\n", catchConversionsNs());
    if (missed || wrongScores || idleMissed || session.boxes)
        std::printf("  warning: %lld movements found a ball over the target, %lld games did not score 50, "
                    "%lld baseline movements were not delivered, %d message boxes\n",
            missed, wrongScores, idleMissed, session.boxes);
}

} // namespace

int main(int argc, char** argv)
{
    Session session(argc, argv);
    Session::describeScreen();
    const auto start = Clock::now();
    ticks();
    catches(session);
    std::printf("\n(%.1f s of wall time)\n", micros(Clock::now() - start) / 1e6);
    return 0;
}
