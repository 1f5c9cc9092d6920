#pragma once

// What the benchmarks share: the offscreen platform with one full-HD screen, the runtime's
// seams answered (manual clock, no message box, no exit), a stopwatch, medians, the process's
// memory as the kernel counts it, and a tally of what Qt repaints.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/forms.h"
#include "runtime/src/form_window.h"
#include "runtime/src/native.h"
#include "runtime/src/places.h"
#include "runtime/testing.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median of several runs and their spread, printed as "median (min-max)".
struct Runs {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double mid() const { return median(values); }
    double lo() const { return values.empty() ? 0 : *std::min_element(values.begin(), values.end()); }
    double hi() const { return values.empty() ? 0 : *std::max_element(values.begin(), values.end()); }
};

inline constexpr double frameMs = 16; // the timers' cadence: one frame of the game
inline constexpr double frameBudgetUs = frameMs * 1000;

// The application on the offscreen platform. Unless QT_QPA_PLATFORM is set already, the platform
// gets one 1920x1080 screen at 96 dpi, so that the maximised game window has a desktop's size.
// The timers run on the manual clock; a message box is answered at once and counted, and the end
// of the program is counted instead of leaving.
class Session {
public:
    Session(int& argc, char** argv)
    {
        std::filesystem::path config;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            config = std::filesystem::temp_directory_path() / ("ivrandel-bench-" + std::to_string(getpid()) + ".json");
            std::ofstream(config)
                << R"({"screens":[{"name":"bench","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]})" << '\n';
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.string().c_str());
        }
        app = std::make_unique<QApplication>(argc, argv);
        if (!config.empty())
            std::filesystem::remove(config);
        forms::testing::useManualClock(true);
        forms::testing::setMessageBoxHandler([this](const forms::testing::MessageBoxCall&) {
            ++boxes;
            return 1;
        });
        forms::testing::setEndHandler([this](int) { ++ends; });
    }
    ~Session()
    {
        closeAll();
        forms::testing::setMessageBoxHandler({});
        forms::testing::setEndHandler({});
        forms::testing::useManualClock(false);
    }

    // Unloads every window, as at the end of the program, and lets Qt delete the widgets.
    static void closeAll()
    {
        for (forms::FormBase* form : forms::FormBase::all())
            form->destroy();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void describeScreen()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        std::printf("platform %s, screen %dx%d, device pixel ratio %.2g\n", qPrintable(QGuiApplication::platformName()),
            screen->geometry().width(), screen->geometry().height(), screen->devicePixelRatio());
    }

    // Both should stay at zero: a benchmark that lost the game or ended the program says so.
    int boxes = 0;
    int ends = 0;

private:
    std::unique_ptr<QApplication> app;
};

// The pending events of the event loop, the repaints that the runtime asked for among them.
inline void settle()
{
    QCoreApplication::processEvents();
}

// Memory of this process, from /proc/self/status, in MiB: the resident set now and its peak.
struct Memory {
    double rss = 0, peak = 0;

    static Memory now()
    {
        Memory m;
        std::ifstream status("/proc/self/status");
        std::string key;
        while (status >> key) {
            double kib = 0;
            if (key == "VmRSS:" && status >> kib)
                m.rss = kib / 1024;
            else if (key == "VmHWM:" && status >> kib)
                m.peak = kib / 1024;
            status.ignore(1 << 16, '\n');
        }
        return m;
    }
};

// Counts the paint events that Qt delivers to the widgets it watches and the pixels they cover.
class PaintTally : public QObject {
public:
    void watch(QWidget* w)
    {
        if (w)
            w->installEventFilter(this);
    }
    // A window's drawing surface and the child windows of its buttons.
    void watch(const forms::FormBase& form)
    {
        if (!form.window())
            return;
        watch(form.window()->surface);
        for (forms::Control* c : form.controls())
            if (c->native() && c->native()->widget)
                watch(c->native()->widget.data());
    }
    void clear() { events = 0, pixels = 0, bounds = 0; }

    long long events = 0;
    long long pixels = 0; // area of the painted regions
    long long bounds = 0; // area of their bounding rectangles, which a paintEvent sees as rect()

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QRegion& region = static_cast<QPaintEvent*>(event)->region();
            ++events;
            for (const QRect& r : region)
                pixels += (long long)r.width() * r.height();
            bounds += (long long)region.boundingRect().width() * region.boundingRect().height();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace bench
