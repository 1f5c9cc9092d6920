// The form runtime on its own: conversions, timers, the life of a window, the course of errors
// and the end of the program, through small windows made for the purpose.

#include <QFile>
#include <QIcon>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/src/cursorfile.h"
#include "runtime/src/limits.h"
#include "runtime/src/platform/platform.h"
#include "runtime/src/resources.h"
#include "runtime/src/text.h"
#include "support.h"

using namespace forms;

namespace {

// A window with a fast and a slow timer, a label, an image and a picture box over it.
class probe : public Form<probe> {
public:
    // The layout is 6000 by 4500 in the form's units, and the client area comes out at 400 by 300
    // pixels, so 15 units make a pixel. Form_Unload is the handler the form runs as it unloads.
    probe()
        : Form({.caption = "probe", .width = 6000, .height = 4500}, &probe::Form_Unload)
    {
    }

    // An interval of 1 is served on the 16 ms grid, so once the window loads this ticks at 16, 32,
    // 48 and on.
    Timer fast{this, {.interval = 1}, &probe::fast_Timer};
    // Disabled in the layout, so it runs only after a test sets Enabled; its first tick then comes
    // 50 ms after the pass in which it was enabled.
    Timer slow{this, {.interval = 50, .enabled = false}, &probe::slow_Timer};
    // Spans 0 to 3000 across, pixels 0 to 199, and lies under the image and the picture box; its
    // caption is what a fresh load must bring back.
    Label Label1{this,
        {.caption = "début", .left = 0, .top = 0, .width = 3000, .height = 1500, .foreColor = 0x00004000},
        &probe::Label1_MouseMove};
    // At 1500, 750 in units, which is pixel 100, 50. Its handler logs the position it gets, so the
    // tests can check that positions come relative to the image and in units.
    Image Image1{this, {.left = 1500, .top = 750, .width = 1500, .height = 1500}, &probe::Image1_MouseMove};
    // Declared after the image and over it from pixel 150, 100, so it is the topmost control where
    // the two meet.
    PictureBox Ball{
        this, {.left = 2250, .top = 1500, .width = 1500, .height = 1500, .borderStyle = 0}, &probe::Ball_MouseMove};

    // Every handler appends here. Tests count or compare the entries, and init clears the log
    // because the instance outlives each test.
    std::vector<std::string> log;
    // Hooks a test sets to act from inside a handler, such as enabling a timer or calling end; an
    // empty one is skipped.
    std::function<void()> onFast, onSlow, onUnload;

private:
    // Logs before the hook, so a hook that ends the program or raises an error still leaves the
    // tick counted.
    void fast_Timer()
    {
        log.push_back("fast");
        if (onFast)
            onFast();
    }
    void slow_Timer()
    {
        log.push_back("slow");
        if (onSlow)
            onSlow();
    }
    void Label1_MouseMove(int, int, float, float) { log.push_back("label"); }
    // Positions are written with toText, so a whole number shows without a point: a move to pixel
    // 110, 60 gives "image 150 150".
    void Image1_MouseMove(int, int, float x, float y) { log.push_back("image " + toText(x) + " " + toText(y)); }
    void Ball_MouseMove(int, int, float, float) { log.push_back("ball"); }
    // Logs, runs the hook, then copies cancelUnload into cancel; a nonzero value keeps the window
    // loaded, as cancellingUnloadKeepsTheWindow checks.
    void Form_Unload(int& cancel)
    {
        log.push_back("unload");
        if (onUnload)
            onUnload();
        cancel = cancelUnload;
    }

public:
    // Read at each unload. init sets it back to 0 so that a cancelled unload does not carry into
    // the next test.
    int cancelUnload = 0;
};

// Two timers due at the same moments, declared in this order.
class pair : public Form<pair> {
public:
    // Default layout apart from the caption, and no unload handler.
    pair()
        : Form({.caption = "pair"})
    {
    }
    // Both intervals are 1, so both fall due on the same 16 ms ticks, and only the order in which
    // they are served tells them apart.
    Timer first{this, {.interval = 1}, &pair::first_Timer};
    Timer second{this, {.interval = 1}, &pair::second_Timer};
    std::vector<std::string> log;
    // onSecond lets a test change first from inside second's handler, within the same pass.
    std::function<void()> onFirst, onSecond;

private:
    void first_Timer()
    {
        log.push_back("first");
        if (onFirst)
            onFirst();
    }
    void second_Timer()
    {
        log.push_back("second");
        if (onSecond)
            onSecond();
    }
};

// Counts exact matches only, so "image 150 150" is not counted under "image".
int count(const std::vector<std::string>& log, const std::string& what)
{
    return int(std::count(log.begin(), log.end(), what));
}

// A command line (the arguments after the program's name) and a session's variables
// ("name=value;..."), as the platform's questions take them.
class Session {
public:
    // Builds argv as a C program gets it: "ivrandel" in front as the program's name, then the
    // arguments, then a null pointer.
    Session(const QString& environment, const QStringList& arguments)
    {
        // Each "name=value" piece is split at its first '='. "DISPLAY=:0" gives DISPLAY and ":0",
        // and "WAYLAND_DISPLAY=" gives a variable that is set but empty, which the tests keep
        // apart from one that is absent.
        for (const QString& pair : environment.split(';', Qt::SkipEmptyParts))
            variables[pair.section('=', 0, 0).toStdString()] = pair.section('=', 1).toStdString();
        args.push_back("ivrandel");
        for (const QString& a : arguments)
            args.push_back(a.toStdString());
        // The pointers are taken only after args is complete, because pushing more strings could
        // move them and leave the pointers dangling; args must not change after this.
        for (std::string& a : args)
            pointers.push_back(a.data());
        // The trailing null matches the standard argv, where argv[argc] is null.
        pointers.push_back(nullptr);
    }
    // The program's name is counted, so an empty argument list gives 1.
    int argc() const { return int(args.size()); }
    char** argv() { return pointers.data(); }
    // The returned function looks names up in this object's map, so it must not outlive the
    // Session. An unknown name gives null, while a variable that is set but empty gives "".
    forms::detail::Getenv env() const
    {
        return [this](const char* name) -> const char* {
            const auto it = variables.find(name);
            return it == variables.end() ? nullptr : it->second.c_str();
        };
    }

private:
    // Variables by name; a name given twice keeps its last value.
    std::map<std::string, std::string> variables;
    // The strings that argv points into.
    std::vector<std::string> args;
    // One pointer for each argument, plus the final null.
    std::vector<char*> pointers;
};

// What a test expects where a question answers nothing.
const QString nothing = QStringLiteral("<nothing>");

// Turns a null answer into nothing, so a test can tell no answer from an empty string, as the
// "empty value" row of platformOption needs.
QString answer(const char* text)
{
    return text ? QString::fromUtf8(text) : nothing;
}

} // namespace

// What the program writes to its standard error while this lives.
class StderrCapture {
public:
    // Redirects descriptor 2 into a temporary file. A failed open stops the test run at once,
    // since nothing could be captured.
    StderrCapture()
    {
        if (!file_.open())
            qFatal(
                "cannot open a temporary file to capture the standard error in: %s", qPrintable(file_.errorString()));
        // Flushes stdio first, so anything written before the capture goes to the real standard
        // error and not into the file.
        std::fflush(stderr);
        // Keeps a copy of the real descriptor for restore.
        saved_ = dup(2);
        dup2(file_.handle(), 2);
    }
    // Restores even when text was never called, so a failed check cannot leave the standard error
    // redirected.
    ~StderrCapture() { restore(); }
    // Restores first, which also flushes what is buffered, then reads the whole file from its
    // start. Output written after this is no longer captured.
    QString text()
    {
        restore();
        file_.seek(0);
        return QString::fromUtf8(file_.readAll());
    }

private:
    void restore()
    {
        // A saved_ of -1 marks a restore already done, so text and the destructor may both call
        // this.
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }
    // Holds what was written; QTemporaryFile removes the file when this object goes.
    QTemporaryFile file_;
    // The saved copy of descriptor 2, or -1 when nothing needs restoring.
    int saved_ = -1;
};

// Tests the runtime through the default instances of probe and pair, with a fresh support::Seams
// for each test. init and cleanup run around every test function and every data row.
class RuntimeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<support::Seams> seams;
    // Bound once to the default instance, which each test loads, changes and unloads in turn; init
    // puts its log, hooks and cancelUnload back.
    probe& p = probe::instance();

private slots:
    // Runs before each test and each data row.
    void init()
    {
        // A new Seams for each test, dropped again by cleanup, so the ends and message boxes a
        // test reads are its own.
        seams = std::make_unique<support::Seams>();
        p.log.clear();
        p.onFast = p.onSlow = p.onUnload = nullptr;
        p.cancelUnload = 0;
        // The conversion tests set other number locales; this starts every test from the same one.
        setNumberLocale("");
    }
    void cleanup() { seams.reset(); }

    // Each row gives a number and the only text toText may give for it in every locale tried: -0.0
    // shows as "0", and from 1e15 up the text takes an exponent.
    void numberToText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("whole") << 52.0 << "52";
        QTest::newRow("negative") << -1.0 << "-1";
        QTest::newRow("large whole") << 9760.0 << "9760";
        QTest::newRow("fraction") << 0.5 << "0.5";
        QTest::newRow("a hundred thousand") << 100000.0 << "100000";
        QTest::newRow("a negative million") << -1e6 << "-1000000";
        QTest::newRow("just below 10^15") << 999999999999999.0 << "999999999999999";
        QTest::newRow("10^15 and beyond") << 1e15 << "1e+15";
        QTest::newRow("a fraction beyond 10^5") << 123456.5 << "123456.5";
    }
    void numberToText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        // Digits and the minus sign follow no locale.
        for (const char* locale : {"C", "fr_FR", "de_CH"}) {
            setNumberLocale(locale);
            QLocale::setDefault(QLocale(locale));
            QCOMPARE(QString::fromStdString(toText(value)), text);
            // Only values a float holds exactly are tried as floats too. 0.5 and 123456.5 are such
            // values, but 999999999999999 and 1e15 are not, so their float check is skipped.
            if (double(float(value)) == value)
                QCOMPARE(QString::fromStdString(toText(float(value))), text);
        }
        // Puts Qt's default locale back so that later tests do not run under de_CH.
        QLocale::setDefault(QLocale::c());
    }

    void everyWholeNumberBelowTenToTheFifteenIsPlainDigits()
    {
        // Across the magnitudes, both signs, and through the leading-number parse back.
        for (double v = 1; v < 1e15; v = v * 7 + 3)
            for (double w : {v, -v}) {
                // The magnitudes come from v = v * 7 + 3, giving 1, 10, 73, 514, 3601 and on up,
                // each one a whole number that a double holds exactly.
                const std::string t = toText(w);
                // Any point, exponent or blank in the text fails here, with the text as the
                // message.
                QVERIFY2(t.find_first_not_of("-0123456789") == std::string::npos, t.c_str());
                // Reading the text back gives the same value, so the plain digits lose nothing.
                QCOMPARE(forms::leadingNumber(t), w);
            }
    }

    // leadingNumber reads as much of a number as the text starts with and gives 0 where none
    // starts. "12abc" is 12, "2e" is 2 because the exponent has no digits, and "1,5" stops at the
    // comma even in fr_FR.
    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "52" << 52.0;
        QTest::newRow("negative") << "-1" << -1.0;
        QTest::newRow("blanks before and after") << "  2000 " << 2000.0;
        QTest::newRow("number then letters") << "12abc" << 12.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("decimal point, any locale") << "1.5" << 1.5;
        QTest::newRow("comma stops the number") << "1,5" << 1.0;
        QTest::newRow("leading point") << ".25" << 0.25;
        QTest::newRow("exponent") << "2e3" << 2000.0;
        QTest::newRow("e without digits") << "2e" << 2.0;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // Each row runs in both locales, since this parse must not follow the locale's decimal
        // separator.
        for (const char* locale : {"C", "fr_FR"}) {
            setNumberLocale(locale);
            QCOMPARE(forms::leadingNumber(text.toStdString()), value);
        }
    }

    // toNumber, unlike leadingNumber, takes the whole text or throws TypeMismatch. Blanks around
    // the number are allowed, but letters after it are not, and "nan" and "-inf" are not numbers.
    // A value too small for a double is still a number and reads as 0.
    void strictConversion_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<double>("value");
        for (const char* locale : {"C", "fr_FR"}) {
            const QByteArray l(locale);
            QTest::newRow(l + ": whole") << locale << "1000" << true << 1000.0;
            QTest::newRow(l + ": trailing blank") << locale << "2000 " << true << 2000.0;
            QTest::newRow(l + ": blanks around") << locale << "  -1\t" << true << -1.0;
            QTest::newRow(l + ": letters") << locale << "abc" << false << 0.0;
            QTest::newRow(l + ": number then letters") << locale << "12abc" << false << 0.0;
            QTest::newRow(l + ": empty") << locale << "" << false << 0.0;
            QTest::newRow(l + ": blanks only") << locale << "   " << false << 0.0;
            QTest::newRow(l + ": not a number") << locale << "nan" << false << 0.0;
            QTest::newRow(l + ": infinity") << locale << "-inf" << false << 0.0;
            QTest::newRow(l + ": too small for a double") << locale << "-1e-400" << true << 0.0;
            QTest::newRow(l + ": too small, letters after") << locale << "1e-400x" << false << 0.0;
        }
        // Only the locale's own separator counts: a point in C and a comma in fr_FR, where "1.5"
        // is a mismatch.
        QTest::newRow("C: decimal point") << "C"
                                          << "1.5" << true << 1.5;
        QTest::newRow("fr_FR: decimal comma") << "fr_FR"
                                              << "1,5" << true << 1.5;
        // A fraction written out with 400 zeros after the comma underflows just as an exponent
        // does.
        QTest::newRow("fr_FR: too small, written out") << "fr_FR"
                                                       << "0," + QString(400, u'0') + "1" << true << 0.0;
        QTest::newRow("fr_FR: a point is no decimal separator") << "fr_FR"
                                                                << "1.5" << false << 0.0;
    }
    void strictConversion()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        setNumberLocale(locale.toStdString());
        // Rows that are numbers are also read as singles, which must equal the double's value
        // narrowed to float.
        if (isNumber) {
            QCOMPARE(toNumber(text.toStdString()), value);
            QCOMPARE(toSingle(text.toStdString()), float(value));
        } else {
            QVERIFY_THROWS_EXCEPTION(TypeMismatch, toNumber(text.toStdString()));
        }
    }

    // An overflowing result throws FloatError, while an underflowing one reads as 0. For example,
    // "0." with 300 zeros and a 1 is 1e-301, and "e5" lifts it to 1e-296; with 400 zeros and
    // "e999" it would be 1e598, beyond a double.
    void overflowIsAFloatingPointError()
    {
        QVERIFY_THROWS_EXCEPTION(FloatError, forms::leadingNumber("1e999"));
        QCOMPARE(forms::leadingNumber("1e-999"), 0.0);
        // Too small for a double is the nearest double, however the number is written.
        QCOMPARE(forms::leadingNumber("0." + std::string(400, '0') + "1"), 0.0);
        QCOMPARE(forms::leadingNumber("-0." + std::string(400, '0') + "8e+000000000002"), 0.0);
        QCOMPARE(forms::leadingNumber("0." + std::string(300, '0') + "1e5"), 1e-296);
        QVERIFY_THROWS_EXCEPTION(FloatError, forms::leadingNumber("1" + std::string(400, '0')));
        QVERIFY_THROWS_EXCEPTION(FloatError, forms::leadingNumber("0." + std::string(400, '0') + "1e999"));
        QVERIFY_THROWS_EXCEPTION(FloatError, toNumber("1e999"));
        // 1e39 is past the largest float, about 3.4e38, so narrowing it to single throws.
        QVERIFY_THROWS_EXCEPTION(FloatError, toSingle(1e39));
        // checked passes a finite value through and throws on NaN or infinity.
        QVERIFY_THROWS_EXCEPTION(FloatError, checked(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY_THROWS_EXCEPTION(FloatError, checked(HUGE_VAL));
        QCOMPARE(checked(5.0), 5.0);
    }

    // Rows give a caption, the widest text the box is to hold, and the lines expected.
    void captionsBreakAtBlanksOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fits"); // the widest line that the box holds
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("all on one line") << "copiez-le et donnez-le"
                                         << "copiez-le et donnez-le" << QStringList{"copiez-le et donnez-le"};
        QTest::newRow("never after a hyphen") << "copiez-le et donnez-le"
                                              << "copiez-le et donn" << QStringList{"copiez-le et", "donnez-le"};
        QTest::newRow("a hyphened word wider than the box") << "copiez-le et"
                                                            << "copiez" << QStringList{"copiez-le", "et"};
        QTest::newRow("a long word keeps its own line")
            << "un incompréhensiblement long mot"
            << "long mot" << QStringList{"un", "incompréhensiblement", "long mot"};
        QTest::newRow("blanks at a break go") << "un   deux"
                                              << "deux" << QStringList{"un", "deux"};
        // "\r\n" and "\n" each end a line, and each counts only once.
        QTest::newRow("line ends in the text") << "un\r\ndeux\ntrois"
                                               << "un deux trois" << QStringList{"un", "deux", "trois"};
        // Empty text still gives one empty line.
        QTest::newRow("empty") << ""
                               << "x" << QStringList{""};
    }
    void captionsBreakAtBlanksOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, fits);
        QFETCH(QStringList, lines);
        // The box width is the advance of fits in the captions' own font, so each row's break
        // points hold whatever that font's sizes are.
        const QFontMetricsF metrics(detail::font({}));
        QCOMPARE(detail::captionLines(text, metrics, metrics.horizontalAdvance(fits)), lines);
    }

    void cursorHotspots_data()
    {
        // The directory head and first entry of a cursor file: reserved, type, count, then
        // width, height, colours, reserved, hotspot x, hotspot y, size and offset.
        const auto head = [](int type, int width, int height, int x, int y) {
            QByteArray b;
            // Each 16-bit field is written low byte first: reserved 0, the type, and a count of 1.
            for (int w : {0, type, 1})
                b += char(w & 0xFF), b += char(w >> 8);
            // Width and height take one byte each, where 0 stands for 256, followed by a colour
            // count and a reserved byte, both 0.
            b += char(width), b += char(height), b += char(0), b += char(0);
            for (int w : {x, y})
                b += char(w & 0xFF), b += char(w >> 8);
            // Eight zero bytes for size and offset bring the piece to 22 bytes, of which the "cut
            // short" row keeps 21.
            b += QByteArray(8, '\0');
            return b;
        };
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QPoint>("hotspot");
        QTest::newRow("cursor") << head(2, 32, 32, 5, 9) << true << QPoint(5, 9);
        // With a width of 0 read as 256, a hotspot of 255 lies inside, in the last column.
        QTest::newRow("a width of 0 is 256") << head(2, 0, 0, 255, 200) << true << QPoint(255, 200);
        QTest::newRow("icon, not cursor") << head(1, 32, 32, 5, 9) << false << QPoint();
        // A hotspot at 32 on a cursor 32 wide is one past its last column, 31.
        QTest::newRow("hotspot outside") << head(2, 32, 32, 32, 0) << false << QPoint();
        QTest::newRow("cut short") << head(2, 32, 32, 5, 9).left(21) << false << QPoint();
        QTest::newRow("empty") << QByteArray() << false << QPoint();
    }
    void cursorHotspots()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        QFETCH(QPoint, hotspot);
        // The bytes go in as a view with their size, so the empty row gives a view of length 0. An
        // answer with no value means the file was not read.
        const auto spot = detail::cursorHotspot(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        QCOMPARE(spot.has_value(), read);
        if (spot)
            QCOMPARE(QPoint(spot->x, spot->y), hotspot);
    }

    // Reseeds before each of 10000 draws. Every draw must lie in [0, 1), and at least one must
    // differ from the one before, so reseeding changes what follows.
    void randomDrawsStayBelowOneAndDifferAfterReseeds()
    {
        float previous = -1;
        bool allSame = true;
        for (int i = 0; i < 10000; ++i) {
            reseed();
            const float r = rnd();
            QVERIFY(r >= 0.0f && r < 1.0f);
            // The largest draw times 5, in double, still floors below 5.
            QVERIFY(std::floor(double(r) * 5.0f) <= 4);
            if (i > 0 && r != previous)
                allSame = false;
            previous = r;
        }
        QVERIFY(!allSame);
        reseed();
        const float a = rnd();
        reseed();
        // Two reseeds in a row must also start from different draws.
        QVERIFY(rnd() != a);
    }

    // At 15 ms nothing has ticked, and at 16 the first tick comes. 144 more ms bring the count to
    // 10, with ticks at 16, 32 and on to 160.
    void shortIntervalsTickEverySixteenMilliseconds()
    {
        p.show();
        testing::advance(15);
        QCOMPARE(count(p.log, "fast"), 0);
        testing::advance(1);
        QCOMPARE(count(p.log, "fast"), 1);
        testing::advance(16 * 9);
        QCOMPARE(count(p.log, "fast"), 10);
    }

    void enablingStartsAFreshIntervalAndDisablingStopsAtOnce()
    {
        p.show();
        // Disabling before the first tick at 16 leaves 30 ms without a tick.
        p.fast.Enabled = false;
        testing::advance(30);
        QCOMPARE(count(p.log, "fast"), 0);
        p.slow.Enabled = true; // at 30: due at 80, not at 50
        // 49 ms brings the clock to 79, one short of the slow timer's first tick.
        testing::advance(49);
        QCOMPARE(count(p.log, "slow"), 0);
        testing::advance(1);
        QCOMPARE(count(p.log, "slow"), 1);
        // The next tick follows a full interval later, at 130.
        testing::advance(50);
        QCOMPARE(count(p.log, "slow"), 2);
        p.slow.Enabled = false;
        // Once disabled, the timer never ticks, however long the clock runs.
        testing::advance(500);
        QCOMPARE(count(p.log, "slow"), 2);
    }

    void writingTrueToAnEnabledTimerChangesNothing()
    {
        p.show();
        // The write comes 10 ms into the first interval of 16.
        testing::advance(10);
        p.fast.Enabled = true;
        testing::advance(6);
        QCOMPARE(count(p.log, "fast"), 1); // still due at 16, not at 26
    }

    void dueTimersAreServedMostRecentlyEnabledFirst()
    {
        // Enabled by the load in layout order: the last declared first. Enabled again later,
        // first becomes the more recent one.
        pair& t = pair::instance();
        // pair's default instance lives across tests, so its log and hooks are reset here by hand
        // rather than in init.
        t.log.clear();
        t.onFirst = t.onSecond = nullptr;
        t.show();
        // 32 ms gives two passes, at 16 and 32, and each serves second before first.
        testing::advance(32);
        QCOMPARE(t.log, (std::vector<std::string>{"second", "first", "second", "first"}));
        t.log.clear();
        t.onSecond = [&t] { t.first.Enabled = true; }; // already on: changes nothing
        testing::advance(16);
        QCOMPARE(t.log, (std::vector<std::string>{"second", "first"}));
        t.onSecond = nullptr;
        // Disabling and then enabling gives first a fresh interval from 48, due at 64 alongside
        // second, and makes it the more recently enabled of the two.
        t.first.Enabled = false;
        t.first.Enabled = true; // at 48: due at 64, with second
        t.log.clear();
        testing::advance(16);
        QCOMPARE(t.log, (std::vector<std::string>{"first", "second"}));
    }

    void timersEnabledByALoadAreDueTogetherOnTheRealClock()
    {
        // The load enables first, then second, a moment apart on the real clock; due together,
        // they are served in one pass, second first, as on the manual clock.
        testing::useManualClock(false);
        std::vector<int> served;
        // The observer collects the last argument of each wake-up, which the test reads as the
        // number of timers served in it; the first must be 2.
        testing::observeWakeUps([&served](long long, long long, int n) { served.push_back(n); });
        // Clears the observer on every way out of the test, including a failed check that returns
        // early, so it cannot outlive the local vector it pushes into.
        struct Unobserve {
            ~Unobserve() { testing::observeWakeUps({}); }
        } unobserve;
        pair& t = pair::instance();
        t.log.clear();
        t.onFirst = t.onSecond = nullptr;
        t.show();
        // Keeps the event loop running until a wake-up is seen or the wait times out.
        QTRY_VERIFY(!served.empty());
        // Later passes may add entries, so only the first two are compared.
        QVERIFY(t.log.size() >= 2);
        QCOMPARE(
            std::vector<std::string>(t.log.begin(), t.log.begin() + 2), (std::vector<std::string>{"second", "first"}));
        QCOMPARE(served.front(), 2);
    }

    void aTimerDisabledEarlierInThePassDoesNotTick()
    {
        pair& t = pair::instance();
        t.log.clear();
        t.onFirst = nullptr;
        // second is served first, so disabling first from its handler stops first's tick in that
        // same pass.
        t.onSecond = [&t] { t.first.Enabled = false; };
        t.show();
        testing::advance(16);
        QCOMPARE(t.log, std::vector<std::string>{"second"});
        t.onSecond = [&t] { t.first.Enabled = true; }; // re-enabled: a fresh interval, not this pass
        // At 32, second enables first, whose fresh interval makes it due at 48.
        testing::advance(16);
        QCOMPARE(t.log, (std::vector<std::string>{"second", "second"}));
        t.onSecond = nullptr;
        testing::advance(16); // first, now the more recently enabled, is served first
        QCOMPARE(t.log, (std::vector<std::string>{"second", "second", "first", "second"}));
    }

    void aFreshIntervalCountsFromThePassNotFromWhenItRan()
    {
        // The pass due at 16 runs late, at 20; the slow timer it enables is due 50 ms after 16.
        p.show();
        // The hook enables slow from inside the fast tick, so the slow interval starts from that
        // pass.
        p.onFast = [this] { p.slow.Enabled = true; };
        // After a stall of 20, advance(0) lets the late pass run without moving the clock, and the
        // test expects exactly one fast tick from it.
        testing::stall(20);
        testing::advance(0);
        QCOMPARE(count(p.log, "fast"), 1);
        p.onFast = nullptr;
        // The clock stands at 65, one short of 16 + 50.
        testing::advance(45); // 65
        QCOMPARE(count(p.log, "slow"), 0);
        testing::advance(1); // 66
        QCOMPARE(count(p.log, "slow"), 1);
        QCOMPARE(count(p.log, "fast"), 4); // 16, 32, 48, 64: the late pass kept the grid
    }

    void aLateTimerTicksOnceNotInABurst()
    {
        p.show();
        // A stall of 1000 ms spans about 62 intervals of 16, yet only one tick is expected, and
        // the next comes 16 ms later.
        testing::stall(1000);
        testing::advance(0);
        QCOMPARE(count(p.log, "fast"), 1);
        testing::advance(16);
        QCOMPARE(count(p.log, "fast"), 2);
    }

    void hiddenWindowsTickAndUnloadedOnesDoNot()
    {
        p.show();
        // Hidden but still loaded, the form keeps its timer ticking every 16 ms, two ticks in 32
        // ms.
        p.Visible = false;
        QVERIFY(p.loaded());
        testing::advance(32);
        QCOMPARE(count(p.log, "fast"), 2);
        // After unloading, no timer stays active, so no tick comes in the next 320 ms.
        p.unload();
        QCOMPARE(testing::activeTimers(), 0); // the scheduler sleeps
        testing::advance(320);
        QCOMPARE(count(p.log, "fast"), 2);
    }

    void theDefaultInstanceLoadsAfreshFromItsLayout()
    {
        // The default instance stays one object: unloading does not replace it, and show loads it
        // again.
        QCOMPARE(&probe::instance(), &p);
        p.show();
        // Changes a caption, a position and a timer, all of which the reload must undo.
        p.Label1.Caption = "changé";
        p.Ball.Top = 3000;
        p.fast.Enabled = false;
        p.unload();
        QVERIFY(!p.loaded());
        QCOMPARE(count(p.log, "unload"), 1);
        p.show();
        // The reload takes the layout's values again, not those written before the unload.
        QCOMPARE(std::string(p.Label1.Caption), "début");
        QCOMPARE(float(p.Ball.Top), 1500.0f);
        QVERIFY(bool(p.fast.Enabled));
        QCOMPARE(support::window(p)->windowTitle(), QString("probe"));
    }

    void propertiesLoadTheirWindowAndReadBackWhatWasStored()
    {
        // Writing a property of an unloaded form loads it, without showing the window.
        QVERIFY(!p.loaded());
        p.Label1.ForeColor = colour::buttonText;
        QVERIFY(p.loaded());
        QVERIFY(!bool(p.Visible));
        QCOMPARE(Colour(p.Label1.ForeColor), colour::buttonText);
        // 123.5 is not a whole pixel at 15 units a pixel, yet it reads back unchanged, so the
        // value stored is the one written.
        p.Ball.Left = 123.5f;
        QCOMPARE(float(p.Ball.Left), 123.5f);
    }

    // True written to Visible acts as Show: a hidden window is shown, a minimised one comes back.
    void visibleActsAsShow()
    {
        p.show();
        QWidget* w = support::window(p);
        // Minimises through the window itself rather than through the form's properties, so that
        // writing true to Visible must undo it.
        w->setWindowState(w->windowState() | Qt::WindowMinimized);
        p.Visible = true;
        QVERIFY(!w->isMinimized());
        p.Visible = false;
        QVERIFY(!w->isVisible());
        p.Visible = true;
        QVERIFY(w->isVisible());
    }

    void theClientAreaHasTheLayoutSize()
    {
        p.show();
        // 6000 by 4500 units at 15 units a pixel.
        QCOMPARE(support::surface(p)->size(), QSize(400, 300));
    }

    void cancellingUnloadKeepsTheWindow()
    {
        p.show();
        // Form_Unload copies this into cancel, so the close asks to unload and is refused.
        p.cancelUnload = 1;
        support::close(p);
        QVERIFY(p.loaded());
        QVERIFY(bool(p.Visible));
        p.cancelUnload = 0;
        // With cancel back at 0, the same close unloads.
        support::close(p);
        QVERIFY(!p.loaded());
    }

    void endRunsNoUnloadHandlerAndNothingAfterIt()
    {
        p.show();
        pair::instance().show();
        // The hook calls end from inside the first fast tick, with a second form also loaded.
        p.onFast = [this] {
            end();
            p.log.push_back("after end");
        };
        testing::advance(16);
        // One end, with code 0. Nothing is logged after end, so control did not return into the
        // hook, and no unload handler ran even though both forms end up unloaded.
        QCOMPARE(seams->ends, std::vector<int>{0});
        QCOMPARE(count(p.log, "after end"), 0);
        QCOMPARE(count(p.log, "unload"), 0);
        QVERIFY(!p.loaded());
        QVERIFY(!pair::instance().loaded());
        QCOMPARE(testing::activeTimers(), 0);
    }

    void endFromAnUnloadHandlerEndsAtOnce()
    {
        p.show();
        // The close runs Form_Unload, whose hook calls end; the program ends once, with 0, and the
        // form is unloaded.
        p.onUnload = [] { end(); };
        support::close(p);
        QCOMPARE(seams->ends, std::vector<int>{0});
        QVERIFY(!p.loaded());
    }

    // Each row picks a fault to raise inside a fast tick and a word the message must contain.
    void anUntrappedErrorIsToldAndEndsTheProgram_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("type mismatch") << 0 << "zirlou";
        QTest::newRow("property") << 1 << "propriété";
        QTest::newRow("floating point") << 2 << "Dépassement";
    }
    void anUntrappedErrorIsToldAndEndsTheProgram()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        p.show();
        // Kept to show that the write that failed left Top as it was.
        const float top = p.Ball.Top;
        // The hook raises the chosen error. "after error" must never be logged, because the error
        // does not return into the handler.
        p.onFast = [&] {
            if (fault == 0)
                (void)toNumber("zirlou");
            else if (fault == 1)
                p.Ball.Top = std::numeric_limits<float>::infinity();
            else
                (void)checked(HUGE_VAL);
            p.log.push_back("after error");
        };
        testing::advance(16);
        // The error is told in one message box, titled "Ivrandel" in the critical style, and the
        // program ends with 1.
        QCOMPARE(seams->boxes.size(), size_t(1));
        QCOMPARE(seams->boxes[0].title, std::string("Ivrandel"));
        QCOMPARE(seams->boxes[0].style, style::critical);
        QVERIFY2(QString::fromStdString(seams->boxes[0].prompt).contains(message), seams->boxes[0].prompt.c_str());
        QCOMPARE(seams->ends, std::vector<int>{1});
        QCOMPARE(count(p.log, "after error"), 0);
        QCOMPARE(p.Ball.Top.stored(), top); // the faulty write stored nothing
    }

    void pointerMotionGoesToTheTopmostControl()
    {
        p.show();
        // Motion is sent only after the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(support::window(p)));
        // The label alone, the image over the label, the picture box over the image.
        support::moveTo(p, {20, 20});
        // At pixel 110, 60 the image lies over the label. Relative to the image at 100, 50 that is
        // 10 pixels each way, which is 150 by 150 in units.
        support::moveTo(p, {110, 60});
        // 160, 110 is on the picture box, which begins at 150, 100.
        support::moveTo(p, {160, 110});
        QCOMPARE(p.log, (std::vector<std::string>{"label", "image 150 150", "ball"}));
        // A hidden control lets the motion through to the one beneath.
        p.log.clear();
        p.Ball.Visible = false;
        // One pixel on, so this is a movement. The image gets 61 and 60 pixels, which is 915 by
        // 900 units.
        support::moveTo(p, {161, 110});
        QCOMPARE(p.log, std::vector<std::string>{"image 915 900"});
    }

    // A position between pixels (Wayland gives them in 1/256 pixel) lies on the pixel it floors
    // to, as the pictures are drawn: the label spans 0 to 199 across, and the image over it
    // starts at 100.
    void aFractionalPositionFloorsToItsPixel_data()
    {
        // A row gives where the pointer lies, fractions included, and the last log entry expected,
        // or "" where nothing is logged.
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("seen");
        // 199.6 floors to 199, the label's last column, and 200.4 floors to 200, past it. -0.4
        // floors to -1, left of the label, and 99.7 floors to 99, just before the image at 100.
        QTest::newRow("last column of the label") << QPointF(199.6, 10) << "label";
        QTest::newRow("half a pixel past the label") << QPointF(200.4, 10) << "";
        QTest::newRow("half a pixel before the label") << QPointF(-0.4, 10) << "";
        QTest::newRow("last column before the image") << QPointF(99.7, 60) << "label";
    }
    void aFractionalPositionFloorsToItsPixel()
    {
        QFETCH(QPointF, at);
        QFETCH(QString, seen);
        p.show();
        QWidget* surface = support::surface(p);
        // The event is built by hand so the position keeps its fraction, and it is sent straight
        // to the drawing surface.
        QMouseEvent event(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &event);
        // An empty log gives an empty string, which matches the rows where nothing lies under the
        // pointer.
        QCOMPARE(p.log.empty() ? QString() : QString::fromStdString(p.log.back()), seen);
    }

    void aControlMovingUnderARestingPointerMakesNoEvent()
    {
        p.show();
        // 20, 80 lies on the label only, since the image then starts at 100 across.
        support::moveTo(p, {20, 80});
        QCOMPARE(count(p.log, "label"), 1);
        p.Image1.Left = 0; // the image now lies under the pointer
        support::moveTo(p, {20, 80}); // the same place again: no movement
        QCOMPARE(p.log.size(), size_t(1));
        support::moveTo(p, {21, 80});
        // With the image now at 0 across and 50 down, the pointer is at 21 and 30 pixels, which is
        // 315 by 450 units.
        QCOMPARE(p.log.back(), std::string("image 315 450"));
    }

    void labelsWrapAtWordsAndAreCutAtTheirBottom()
    {
        p.show();
        // A word of 400 letters and a short one make more than one line, in a box cut to one line.
        p.Label1.Caption = std::string(400, 'x') + " " + "mot";
        p.Label1.Height = 255; // one line of the default font
        // 255 units are 17 pixels, and the grab shows the surface as drawn; every row from 18 down
        // must match row 99, which the label does not reach.
        QImage shot = support::surface(p)->grab().toImage();
        // Nothing of the label is drawn below its box.
        for (int y = 18; y < 100; ++y)
            QCOMPARE(shot.pixelColor(5, y), shot.pixelColor(5, 99));
    }

    // A window's icon is its icon file with every size drawn beside it; a size that cannot be read
    // is told and left out.
    void windowIconsTakeEverySizeDrawnBesideTheirFile()
    {
        // The pictures are written beside base + ".ico" as base-16.png, base-32.png and
        // base-256.png, along with a base-48.png that holds text and cannot be read.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString base = dir.filePath("icon");
        for (int size : {16, 32, 256}) {
            QImage drawn(size, size, QImage::Format_ARGB32);
            drawn.fill(Qt::red);
            QVERIFY(drawn.save(base + QString("-%1.png").arg(size)));
        }
        QFile broken(base + "-48.png");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();

        const QByteArray file = (base + ".ico").toUtf8();
        const forms::Picture picture{std::string_view(file.constData(), std::size_t(file.size()))};
        // The capture starts just before the icon is built, so only what that reading writes is
        // compared.
        StderrCapture err;
        const QIcon icon = forms::detail::icon(picture);
        const QString said = err.text();

        QList<QSize> sizes = icon.availableSizes();
        // The test does not rely on any order from availableSizes, so the sizes are sorted by
        // width before the comparison.
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, (QList<QSize>{{16, 16}, {32, 32}, {256, 256}}));
        QCOMPARE(icon.pixmap(QSize(32, 32)).toImage().pixelColor(5, 5), QColor(Qt::red));
        // The unreadable size is told once, with its full path, and it is absent from the sizes.
        QCOMPARE(said, QString("Ivrandel: the picture %1-48.png cannot be read.\n").arg(base));
        // Asked for again, it is the same icon, read once.
        QCOMPARE(forms::detail::icon(picture).cacheKey(), icon.cacheKey());
    }

    // The -platform option as the toolkit reads it (checked against Qt 6.4's own reading with a
    // small program): the value always apart, the last one counting, the values of its other
    // options skipped, its X11 names of them only while the platform asked for so far is X11's.
    void platformOption_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("platform");
        // A row gives the arguments, the platform asked for so far, and the value read, or nothing
        // where no -platform value is found.
        QTest::newRow("none") << QStringList{"--frobnicate", "x"} << "xcb" << nothing;
        QTest::newRow("value apart") << QStringList{"-platform", "wayland"} << "xcb"
                                     << "wayland";
        QTest::newRow("two dashes") << QStringList{"--platform", "wayland"} << "xcb"
                                    << "wayland";
        QTest::newRow("value after =") << QStringList{"-platform=wayland"} << "xcb" << nothing;
        QTest::newRow("two dashes, value after =") << QStringList{"--platform=wayland"} << "xcb" << nothing;
        QTest::newRow("three dashes") << QStringList{"---platform", "wayland"} << "xcb" << nothing;
        QTest::newRow("no value") << QStringList{"-platform"} << "xcb" << nothing;
        QTest::newRow("empty value") << QStringList{"-platform", ""} << "xcb"
                                     << "";
        // Each -platform takes the argument after it as its value, so "a" is overwritten by "b".
        QTest::newRow("the last counts") << QStringList{"-platform", "a", "-platform", "b"} << "xcb"
                                         << "b";
        // The value is taken even when it looks like an option.
        QTest::newRow("a value like an option") << QStringList{"-platform", "-platform", "x"} << "xcb"
                                                << "-platform";
        // "-qwindowtitle" takes "-platform" as its value, so "x" is then no option's value.
        QTest::newRow("value of another option") << QStringList{"-qwindowtitle", "-platform", "x"} << "xcb" << nothing;
        QTest::newRow("another option, two dashes")
            << QStringList{"--platformtheme", "-platform", "x"} << "wayland" << nothing;
        QTest::newRow("X11 name of an option on X11") << QStringList{"-title", "-platform", "x"} << "xcb" << nothing;
        // On xcb, the X11 name "-title" takes the next argument as its value. Where "wayland;xcb"
        // is asked for, it is no option, and "-platform x" counts.
        QTest::newRow("X11 name of an option elsewhere") << QStringList{"-title", "-platform", "x"} << "wayland;xcb"
                                                         << "x";
        // The first -platform makes the platform so far xcb, so "-geometry" takes "-platform" as
        // its value and "xcb" stays.
        QTest::newRow("X11 chosen on the command line")
            << QStringList{"-platform", "xcb", "-geometry", "-platform", "x"} << "wayland"
            << "xcb";
        // "--" ends nothing here: the option after it is still read.
        QTest::newRow("no end of options") << QStringList{"--", "-platform", "x"} << "xcb"
                                           << "x";
        QTest::newRow("not options") << QStringList{"-platforms", "x", "platform", "y", "-"} << "xcb" << nothing;
    }
    void platformOption()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, asked);
        QFETCH(QString, platform);
        // No variables, only arguments.
        Session session("", arguments);
        QCOMPARE(answer(detail::platformOption(session.argc(), session.argv(), asked.toStdString())), platform);
    }

    // The platform asked for, from the session's variables and the program's arguments; nothing
    // when the user's own choice stands.
    void platformChoice_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform");
        // A row gives the session's variables, the arguments, and the platform asked for. That is
        // xcb on X11 or when nothing is known, "wayland;xcb" where a Wayland socket or session is
        // found, and nothing where the user chose by variable or option.
        QTest::newRow("X11 session") << "DISPLAY=:0;XDG_SESSION_TYPE=x11" << QStringList() << "xcb";
        QTest::newRow("nothing known") << "" << QStringList() << "xcb";
        QTest::newRow("Wayland session, XWayland beside it")
            << "DISPLAY=:0;WAYLAND_DISPLAY=wayland-0;XDG_SESSION_TYPE=wayland" << QStringList() << "wayland;xcb";
        QTest::newRow("Wayland socket alone") << "WAYLAND_DISPLAY=wayland-1" << QStringList() << "wayland;xcb";
        QTest::newRow("Wayland session, default socket")
            << "XDG_SESSION_TYPE=wayland" << QStringList() << "wayland;xcb";
        // An empty WAYLAND_DISPLAY counts as no socket.
        QTest::newRow("empty socket name") << "WAYLAND_DISPLAY=;DISPLAY=:0" << QStringList() << "xcb";
        QTest::newRow("user's variable") << "WAYLAND_DISPLAY=wayland-0;QT_QPA_PLATFORM=xcb" << QStringList() << nothing;
        QTest::newRow("empty variable is no choice")
            << "WAYLAND_DISPLAY=wayland-0;QT_QPA_PLATFORM=" << QStringList() << "wayland;xcb";
        QTest::newRow("user's argument") << "WAYLAND_DISPLAY=wayland-0" << QStringList{"-platform", "xcb"} << nothing;
        QTest::newRow("user's argument, two dashes") << "DISPLAY=:0" << QStringList{"--platform", "wayland"} << nothing;
        // The toolkit leaves "-platform=x" to the program, and starts the platform of the session.
        QTest::newRow("argument with =") << "WAYLAND_DISPLAY=wayland-0" << QStringList{"-platform=xcb"}
                                         << "wayland;xcb";
        QTest::newRow("argument with two dashes and =") << "DISPLAY=:0" << QStringList{"--platform=wayland"} << "xcb";
        QTest::newRow("argument without its value")
            << "WAYLAND_DISPLAY=wayland-0" << QStringList{"-platform"} << "wayland;xcb";
        QTest::newRow("argument as another option's value")
            << "DISPLAY=:0" << QStringList{"-title", "-platform", "wayland"} << "xcb";
        QTest::newRow("other arguments") << "WAYLAND_DISPLAY=wayland-0" << QStringList{"-platforms", "x"}
                                         << "wayland;xcb";
    }
    void platformChoice()
    {
        if (detail::defaultPlatform() != "xcb")
            QSKIP("these are a Unix desktop's answers (platform/unix.cpp); this build's system has its own");
        QFETCH(QString, environment);
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        Session session(environment, arguments);
        // answer turns a null choice into nothing.
        QCOMPARE(answer(detail::platformFor(session.argc(), session.argv(), session.env())), platform);
    }

    // Without a display named, or a platform of the user's choice, the toolkit would abort: the
    // program declines to start it, in the words it uses when the toolkit finds no display.
    void missingDisplay_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        // The one reason the program gives, the same text for every row that has no display.
        const QString notSet = "no display to open a window on (DISPLAY is not set)";
        QTest::newRow("nothing named") << "XDG_SESSION_TYPE=x11" << QStringList() << notSet;
        QTest::newRow("X display") << "DISPLAY=:0" << QStringList() << nothing;
        // A DISPLAY that is set but empty is left to the toolkit.
        QTest::newRow("X display empty, the toolkit tries") << "DISPLAY=" << QStringList() << nothing;
        QTest::newRow("Wayland display") << "WAYLAND_DISPLAY=wayland-0" << QStringList() << nothing;
        QTest::newRow("user's variable") << "QT_QPA_PLATFORM=offscreen" << QStringList() << nothing;
        QTest::newRow("user's argument") << "" << QStringList{"-platform", "offscreen"} << nothing;
        // "-platform=offscreen" is not read as a choice, so there is still no display.
        QTest::newRow("argument with =") << "" << QStringList{"-platform=offscreen"} << notSet;
        QTest::newRow("argument without its value") << "" << QStringList{"-platform"} << notSet;
    }
    void missingDisplay()
    {
        if (detail::defaultPlatform() != "xcb")
            QSKIP("these are a Unix desktop's answers (platform/unix.cpp); this build's system has its own");
        QFETCH(QString, environment);
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        Session session(environment, arguments);
        // Gives an optional text: a reason to decline, or no value.
        const auto missing = detail::missingDisplay(session.argc(), session.argv(), session.env());
        QCOMPARE(answer(missing ? missing->c_str() : nullptr), reason);
    }

    // The reason for a display that cannot be opened, from what the toolkit's platform said as it
    // failed to start, and the session's variables.
    void displayFailure_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        // Shared by the Wayland rows, since the toolkit's failure text is the same whether or not
        // a socket was named.
        const QString wlFailed = "Failed to create wl_display (No such file or directory)";
        QTest::newRow("X display with no server")
            << "DISPLAY=:917"
            << "could not connect to display :917"
            << "cannot open the X display \":917\": no X server answers there, or the name is malformed";
        // The toolkit's text here ends in a blank, but the reason names the display without it.
        QTest::newRow("X display malformed")
            << "DISPLAY=garbage::x"
            << "could not connect to display garbage::x "
            << "cannot open the X display \"garbage::x\": no X server answers there, or the name is malformed";
        QTest::newRow("X display empty") << "DISPLAY="
                                         << "could not connect to display "
                                         << "no display to open a window on (DISPLAY is empty)";
        QTest::newRow("X display not set") << ""
                                           << "could not connect to display"
                                           << "no display to open a window on (DISPLAY is not set)";
        QTest::newRow("Wayland display named")
            << "WAYLAND_DISPLAY=ivrandel-none" << wlFailed
            << "cannot connect to the Wayland display \"ivrandel-none\": no compositor answers there";
        // With WAYLAND_DISPLAY unset or empty, the reason names "wayland-0".
        QTest::newRow("Wayland display not set")
            << "" << wlFailed << "cannot connect to the Wayland display \"wayland-0\": no compositor answers there";
        QTest::newRow("Wayland display empty")
            << "WAYLAND_DISPLAY=" << wlFailed
            << "cannot connect to the Wayland display \"wayland-0\": no compositor answers there";
        // A failure that is not about the display gives an empty reason.
        QTest::newRow("another failure") << "DISPLAY=:0"
                                         << "Could not find the Qt platform plugin \"x\" in \"\""
                                         << "";
        // When the words come after other text they are not recognised, and the reason is empty.
        QTest::newRow("the words within another message") << "DISPLAY=:0"
                                                          << "qt.qpa: could not connect to display :0"
                                                          << "";
    }
    void displayFailure()
    {
        if (detail::defaultPlatform() != "xcb")
            QSKIP("these are a Unix desktop's answers (platform/unix.cpp); this build's system has its own");
        QFETCH(QString, environment);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        const Session session(environment, {});
        QCOMPARE(QString::fromStdString(detail::displayFailure(message.toStdString(), session.env())), reason);
    }

    // On Windows the toolkit starts its own platform, on the desktop that every session has; what
    // fails there is the platform's plugin, which a damaged copy of the game lacks.
    void windowsAnswers()
    {
        if (detail::defaultPlatform() != "windows")
            QSKIP("these are Windows' answers (platform/windows.cpp); this build's system has its own");
        Session session("", {});
        // On Windows nothing is asked for, and no display is lacking.
        QCOMPARE(answer(detail::platformFor(session.argc(), session.argv(), session.env())), nothing);
        QVERIFY(!detail::missingDisplay(session.argc(), session.argv(), session.env()));
        const std::string notFound = detail::displayFailure(
            "Could not find the Qt platform plugin \"windows\" in \"\"", session.env());
        // The reason for a plugin not found names platforms\qwindows.dll.
        QVERIFY2(notFound.find("platforms\\qwindows.dll") != std::string::npos, notFound.c_str());
        QCOMPARE(detail::displayFailure("qt.qpa: could not connect to display :0", session.env()), std::string());
        // checkLimits has nothing to report for the program's needs on Windows.
        QVERIFY(!detail::checkLimits(detail::programNeeds()));
    }

    // What a resource limit calls for, against a need of 40 with 1024 as the generous figure: a
    // soft limit below the need is raised, to the generous figure where the hard limit allows,
    // else as far as it allows; a hard limit below the need declines.
    void limitVerdicts_data()
    {
        QTest::addColumn<quint64>("soft");
        QTest::addColumn<quint64>("hard");
        QTest::addColumn<int>("what");
        QTest::addColumn<quint64>("raiseTo");
        const quint64 unlimited = std::numeric_limits<quint64>::max();
        // A row gives the soft and hard limits, the verdict expected, and the figure to raise to,
        // which is checked only for raise.
        QTest::newRow("enough") << quint64(1024) << quint64(4096) << int(detail::Verdict::enough) << quint64(0);
        // A soft limit equal to the need is enough.
        QTest::newRow("just enough") << quint64(40) << quint64(40) << int(detail::Verdict::enough) << quint64(0);
        QTest::newRow("unlimited") << unlimited << unlimited << int(detail::Verdict::enough) << quint64(0);
        QTest::newRow("raised to the generous figure")
            << quint64(8) << quint64(524288) << int(detail::Verdict::raise) << quint64(1024);
        QTest::newRow("raised under no hard limit")
            << quint64(8) << unlimited << int(detail::Verdict::raise) << quint64(1024);
        // Under a hard limit of 100 the raise stops at 100, short of 1024 but above 40.
        QTest::newRow("raised as far as the hard limit")
            << quint64(8) << quint64(100) << int(detail::Verdict::raise) << quint64(100);
        // A soft limit of 39 under a hard limit of 40 is raised to exactly the need, 40.
        QTest::newRow("raised to the need exactly")
            << quint64(39) << quint64(40) << int(detail::Verdict::raise) << quint64(40);
        // A hard limit of 39, one below the need, cannot be raised past, so the verdict is
        // decline.
        QTest::newRow("hard limit one short")
            << quint64(8) << quint64(39) << int(detail::Verdict::decline) << quint64(0);
        QTest::newRow("both low") << quint64(4) << quint64(4) << int(detail::Verdict::decline) << quint64(0);
    }
    void limitVerdicts()
    {
        QFETCH(quint64, soft);
        QFETCH(quint64, hard);
        QFETCH(int, what);
        QFETCH(quint64, raiseTo);
        // The limits go in as a soft, hard pair, with 40 as the need and 1024 as the generous
        // figure.
        const detail::Verdict v = detail::judge({soft, hard}, 40, 1024);
        QCOMPARE(int(v.what), what);
        if (v.what == detail::Verdict::raise)
            QCOMPARE(quint64(v.raiseTo), raiseTo);
    }
};

// Creates the application object and runs every test slot. The moc output included after it is
// needed because RuntimeTest, with Q_OBJECT, is declared in this file.
QTEST_MAIN(RuntimeTest)
#include "tst_runtime.moc"
