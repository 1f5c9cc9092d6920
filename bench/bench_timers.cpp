// How the game's timers keep time on a real display: how often the program wakes per 16 ms frame
// while a game runs, and the period at which the timers are really served, beside a plain 16 ms
// toolkit timer (the baseline) run alternately with it in the same process. Run it on a real X
// server (under xvfb-run, or on a desktop): the offscreen platform keeps no real time.

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "bench/bench.h"
#include "game/jeu.h"
#include "runtime/src/platform/platform.h"

namespace {

constexpr int rounds = 5;
constexpr int roundMs = 3000;

struct Figures {
    long long wakeUps = 0; // of the timers' scheduler (for the baseline: of its timer)
    long long idleWakeUps = 0; // of those, the ones that served nothing
    long long loopWakeUps = 0; // of the event loop, for any reason
    long long longSleeps = 0; // of those, the ones after a sleep of a millisecond or more
    std::vector<double> periods; // between two wake-ups that served, in ms
    std::vector<double> lateness; // of a wake-up after the due time it serves, in ms
    double elapsedMs = 0;

    double frames() const { return elapsedMs / bench::frameMs; }
};

// Counts the event loop's wake-ups while alive, and those that end a sleep of a millisecond or
// more: the loop also "wakes" right after handling events when more are already waiting.
struct LoopCounter {
    LoopCounter(long long& count, long long& longSleeps)
    {
        auto* dispatcher = QAbstractEventDispatcher::instance();
        clock.start();
        connections[0] = QObject::connect(
            dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] { blockedAt = clock.nsecsElapsed(); });
        connections[1] = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [this, &count, &longSleeps] {
            ++count;
            if (blockedAt >= 0 && clock.nsecsElapsed() - blockedAt >= 1'000'000)
                ++longSleeps;
            blockedAt = -1;
        });
    }
    ~LoopCounter()
    {
        for (auto& c : connections)
            QObject::disconnect(c);
    }
    QElapsedTimer clock;
    long long blockedAt = -1;
    QMetaObject::Connection connections[2];
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void gameRound(Figures& f)
{
    jeu& game = jeu::instance();
    game.show();
    game.zarn.Visible = true; // both balls, as past 50 points
    runFor(200); // the window is up and the balls under way
    long long last = -1;
    forms::testing::observeWakeUps([&](long long due, long long ns, int served) {
        ++f.wakeUps;
        f.lateness.push_back(double(ns - due) / 1e6);
        if (served == 0) {
            ++f.idleWakeUps;
            return;
        }
        if (last >= 0)
            f.periods.push_back(double(ns - last) / 1e6);
        last = ns;
    });
    QElapsedTimer t;
    t.start();
    {
        LoopCounter loop(f.loopWakeUps, f.longSleeps);
        runFor(roundMs);
    }
    f.elapsedMs += double(t.nsecsElapsed()) / 1e6;
    forms::testing::observeWakeUps({});
    game.unload();
    runFor(100);
}

void baselineRound(Figures& f)
{
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(16);
    QElapsedTimer clock;
    clock.start();
    long long last = -1;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const long long ns = clock.nsecsElapsed();
        ++f.wakeUps;
        if (last >= 0)
            f.periods.push_back(double(ns - last) / 1e6);
        last = ns;
    });
    timer.start();
    QElapsedTimer t;
    t.start();
    {
        LoopCounter loop(f.loopWakeUps, f.longSleeps);
        runFor(roundMs);
    }
    f.elapsedMs += double(t.nsecsElapsed()) / 1e6;
    timer.stop();
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::size_t(q * double(v.size() - 1))];
}

void print(const char* name, const Figures& f, double baseMedian)
{
    const double median = bench::median(f.periods);
    std::printf("%-34s %7.0f %9.3f %9.3f %9.3f %9.3f %8.3f %7.3f-%-7.3f %6.3f\n", name, f.frames(),
        double(f.wakeUps) / f.frames(), double(f.idleWakeUps) / f.frames(), double(f.loopWakeUps) / f.frames(),
        double(f.longSleeps) / f.frames(), median, quantile(f.periods, 0.05), quantile(f.periods, 0.95),
        baseMedian > 0 ? median / baseMedian : 1.0);
}

} // namespace

int main(int argc, char** argv)
{
    // The system's own platform: X11's on a Unix desktop, which needs its display; Windows'.
    const std::string_view native = forms::detail::defaultPlatform();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !native.empty()) {
        if (native == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")) {
            std::fprintf(stderr, "bench_timers: needs a real display (run it under xvfb-run -a)\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", QByteArray(native.data(), qsizetype(native.size())));
    }
    bench::Session session(argc, argv);
    forms::testing::useManualClock(false);
    bench::Session::describeScreen();
    // "--show MS": the game with both balls on screen for so long, to watch or to photograph.
    if (argc == 3 && std::string_view(argv[1]) == "--show") {
        jeu& game = jeu::instance();
        game.show();
        game.zarn.Visible = true;
        QElapsedTimer since;
        since.start();
        QTimer report;
        QObject::connect(&report, &QTimer::timeout, [&] {
            std::printf("%5.1f s: zarn at Left %g Top %g, glomo at Left %g Top %g\n", double(since.elapsed()) / 1000,
                double(game.zarn.Left), double(game.zarn.Top), double(game.glomo.Left), double(game.glomo.Top));
            std::fflush(stdout);
        });
        report.start(1000);
        runFor(std::atoi(argv[2]));
        return 0;
    }
    Figures game, baseline;
    for (int r = 0; r < rounds; ++r) {
        baselineRound(baseline);
        gameRound(game);
    }
    std::printf("%d rounds of %d ms each, alternately\n", rounds, roundMs);
    std::printf("%-34s %7s %9s %9s %9s %9s %8s %15s %6s\n", "", "frames", "wake/frm", "idle/frm", "loop/frm",
        "slept/frm", "median", "p5-p95 (ms)", "x base");
    const double base = bench::median(baseline.periods);
    print("baseline: a 16 ms toolkit timer", baseline, base);
    print("game, both balls: the scheduler", game, base);
    std::printf("the scheduler's wake-ups after their due time: median %.3f ms, p5-p95 %.3f-%.3f ms\n",
        bench::median(game.lateness), quantile(game.lateness, 0.05), quantile(game.lateness, 0.95));
    if (session.boxes || session.ends)
        std::printf("the game was lost or ended: the figures are void\n");
    return 0;
}
