// What the windows cost the machine: the memory of the process as the four windows load and a
// game runs, then the drawing of the maximised game window per frame as its balls move, beside
// the whole drawing of an empty black window of the same size.

#include <QImage>
#include <QWidget>
#include <cstdio>

#include "bench/bench.h"
#include "game/jeu.h"
#include "shell/accueil.h"
#include "shell/aide.h"
#include "shell/gagne.h"

using bench::Clock;
using bench::Memory;
using bench::micros;
using bench::PaintTally;
using bench::Runs;
using bench::Session;
using bench::settle;

namespace {

// A maximised window with the game window's background and nothing on it.
class blank : public forms::Form<blank> {
public:
    blank()
        : Form({.caption = "blank",
            .backColor = forms::colour::menuText,
            .width = 11880,
            .height = 8595,
            .windowState = forms::WindowState::maximised})
    {
    }
};

constexpr int runs = 7;

// Runs the game's timers for so many frames, letting the event loop repaint after each.
void play(int frames)
{
    for (int f = 0; f < frames; ++f) {
        forms::testing::advance(static_cast<long long>(bench::frameMs));
        settle();
    }
}

// --- Memory ------------------------------------------------------------------------------------

void memory(const Memory& atStart, const Memory& toolkitUp)
{
    std::printf("\n== Memory: resident set (VmRSS) and its peak (VmHWM), MiB\n");
    std::printf("  %-52s %8s %8s %14s\n", "", "VmRSS", "VmHWM", "RSS - toolkit");
    const auto row = [&](const char* what, const Memory& m) {
        std::printf("  %-52s %8.1f %8.1f %+14.1f\n", what, m.rss, m.peak, m.rss - toolkitUp.rss);
    };
    row("process start, before the toolkit", atStart);
    row("toolkit up (QApplication, no window): baseline", toolkitUp);
    accueil::instance().show();
    jeu::instance().show();
    aide::instance().show();
    gagné::instance().show();
    settle();
    row("the four windows loaded, shown and drawn", Memory::now());
    play(3750);
    row("after 60 s of game time (3750 frames)", Memory::now());
    play(3750);
    row("after 120 s of game time", Memory::now());
    const QSize game = jeu::instance().window()->size();
    std::printf("  (the game window is %dx%d; a 32-bit picture of it is %.1f MiB)\n", game.width(), game.height(),
        game.width() * game.height() * 4 / 1048576.0);
    Session::closeAll();
}

// --- Drawing -----------------------------------------------------------------------------------

struct Drawing {
    Runs us; // microseconds per frame
    Runs pixels; // pixels painted per frame
    Runs bounds; // area of the painted regions' bounding rectangles per frame
    Runs events; // paint events per frame
};

// One run: times what the event loop paints after each frame of the game, the repaints that the
// runtime asked for as the balls moved.
void asAsked(PaintTally& tally, int frames, Drawing& d)
{
    double total = 0;
    tally.clear();
    for (int f = 0; f < frames; ++f) {
        forms::testing::advance(static_cast<long long>(bench::frameMs));
        const auto start = Clock::now();
        settle();
        total += micros(Clock::now() - start);
    }
    d.us.add(total / frames), d.pixels.add(double(tally.pixels) / frames);
    d.bounds.add(double(tally.bounds) / frames), d.events.add(double(tally.events) / frames);
}

// One run: times a drawing of the whole window, its children included, after each frame, the
// balls moving between them. The window is rendered into a picture of its own size made
// beforehand: what QWidget::grab() does without the allocation. (repaint() of the top-level
// window would paint nothing, as its client area is an opaque child that covers it, and
// repaint() of that child leaves out the balls, which are opaque children of their own.)
void whole(forms::FormBase& form, PaintTally& tally, int frames, Drawing& d)
{
    QWidget* window = form.window();
    QImage picture(window->size(), QImage::Format_RGB32);
    double total = 0;
    long long pixels = 0, bounds = 0, events = 0;
    for (int f = 0; f < frames; ++f) {
        forms::testing::advance(static_cast<long long>(bench::frameMs));
        settle();
        tally.clear();
        const auto start = Clock::now();
        window->render(&picture);
        total += micros(Clock::now() - start);
        pixels += tally.pixels, bounds += tally.bounds, events += tally.events;
    }
    d.us.add(total / frames), d.pixels.add(double(pixels) / frames);
    d.bounds.add(double(bounds) / frames), d.events.add(double(events) / frames);
}

void drawing(Session& session)
{
    constexpr int frames = 250;
    std::printf("\n== Drawing: %d frames of %g ms per run, %d runs, medians (min-max)\n", frames, bench::frameMs, runs);
    PaintTally tally;

    // Both windows stay loaded and the runs take turns, so that a busy machine weighs on both.
    blank& empty = blank::instance();
    empty.show();
    jeu& game = jeu::instance();
    game.show();
    settle();
    tally.watch(empty);
    tally.watch(game);
    const QSize emptySize = empty.window()->surface->size();
    const QSize size = game.window()->surface->size();
    const double area = double(size.width()) * size.height();
    // Past the start, so that the balls are well under way.
    play(60);
    Drawing emptyWhole, gameWhole, oneBall, twoBalls;
    for (int run = 0; run < runs; ++run) {
        whole(empty, tally, frames, emptyWhole);
        whole(game, tally, frames, gameWhole);
        asAsked(tally, frames, oneBall);
    }
    game.zarn.Visible = true;
    settle();
    for (int run = 0; run < runs; ++run)
        asAsked(tally, frames, twoBalls);
    Session::closeAll();

    std::printf("  client area: game window %dx%d, empty window %dx%d\n", size.width(), size.height(),
        emptySize.width(), emptySize.height());
    std::printf("  %-50s %22s %8s %10s %10s %8s %8s\n", "", "per frame (us)", "x base", "px painted", "bounding",
        "paints", "of 16ms");
    const auto row = [&](const char* what, const Drawing& d) {
        std::printf("  %-50s %9.1f (%.1f-%.1f) %7.2fx %10.0f %10.0f %8.1f %7.2f%%\n", what, d.us.mid(), d.us.lo(),
            d.us.hi(), d.us.mid() / emptyWhole.us.mid(), d.pixels.mid(), d.bounds.mid(), d.events.mid(),
            100 * d.us.mid() / bench::frameBudgetUs);
    };
    row("baseline: empty black window, drawn whole", emptyWhole);
    row("game window, drawn whole", gameWhole);
    row("game window, as the runtime asks, one ball shown", oneBall);
    row("game window, as the runtime asks, two balls shown", twoBalls);
    std::printf("  (px painted: the area of the regions repainted, summed over widgets; bounding: the area of\n"
                "   their bounding rectangles, which is what a paintEvent that uses rect() covers; the window\n"
                "   holds %.0f px)\n",
        area);
    if (session.boxes)
        std::printf("  warning: %d message boxes\n", session.boxes);
}

} // namespace

int main(int argc, char** argv)
{
    const Memory atStart = Memory::now();
    Session session(argc, argv);
    const Memory toolkitUp = Memory::now();
    Session::describeScreen();
    const auto start = Clock::now();
    memory(atStart, toolkitUp);
    drawing(session);
    std::printf("\n(%.1f s of wall time)\n", micros(Clock::now() - start) / 1e6);
    return 0;
}
