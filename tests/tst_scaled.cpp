// Pictures on a screen scaled by 1.5 (QT_SCALE_FACTOR, set for this test): each drawn from the
// rendition of the screen's ratio, or the next larger one reduced smoothly; the target on whole
// device pixels where the layout puts it, and caught over exactly those pixels.

#include <QImage>
#include <cmath>

#include "assets/pictures.h"
#include "game/jeu.h"
#include "support.h"

using namespace forms;

namespace {
// The pixels alone: Qt reads a ratio from a file named @2x, and a pixmap keeps its own.
QImage rgb(const QImage& image)
{
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    pixels.setDevicePixelRatio(1);
    return pixels;
}
} // namespace

Q_DECLARE_METATYPE(forms::detail::SizeSteps)

class ScaledTest : public QObject {
    Q_OBJECT

    std::unique_ptr<support::Seams> seams;

private slots:
    void init() { seams = std::make_unique<support::Seams>(); }
    void cleanup() { seams.reset(); }

    void eachRatioHasItsPicture_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("from"); // the rendition it comes from
        QTest::newRow("1.25: the 1.5 rendition reduced") << 1.25 << "target@1.5x.png";
        QTest::newRow("1.5: its rendition") << 1.5 << "target@1.5x.png";
        QTest::newRow("1.75: the 2 rendition reduced") << 1.75 << "target@2x.png";
        QTest::newRow("2: its rendition") << 2.0 << "target@2x.png";
        QTest::newRow("3: the 2 rendition enlarged, there being none larger") << 3.0 << "target@2x.png";
    }
    void eachRatioHasItsPicture()
    {
        QFETCH(double, ratio);
        QFETCH(QString, from);
        const QPixmap& p = detail::pixmap(pictures::target, ratio);
        const QSize size(int(std::ceil(185 * ratio)), int(std::ceil(167 * ratio)));
        QCOMPARE(p.size(), size);
        QCOMPARE(p.devicePixelRatio(), ratio);
        QImage expected(":/pictures/" + from);
        if (expected.size() != size)
            expected = expected.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QCOMPARE(rgb(p.toImage()), rgb(expected));
        QCOMPARE(&detail::pixmap(pictures::target, ratio), &p); // made once for each ratio
        QCOMPARE(&detail::pixmap(pictures::target, 1), &detail::pixmap(pictures::target));
    }

    void theTargetLiesOnWholeDevicePixelsAndIsCaughtThere_data()
    {
        QTest::addColumn<int>("left"); // logical pixels: an even and an odd one at 1.5
        QTest::newRow("even") << 300;
        QTest::newRow("odd") << 201;
    }
    void theTargetLiesOnWholeDevicePixelsAndIsCaughtThere()
    {
        QFETCH(int, left);
        jeu& game = jeu::instance();
        game.show();
        QVERIFY(QTest::qWaitForWindowExposed(support::window(game)));
        QWidget* surface = support::surface(game);
        QCOMPARE(surface->devicePixelRatioF(), 1.5);
        game.Image1.Left = float(left * 15);
        game.Image1.Top = 3000; // 200 logical pixels: below the balls
        const QRect logical(left, 200, 185, 167);

        // Each edge on its nearest device pixel, half way rounding up.
        const QRect device = detail::deviceRect(*surface, logical);
        const int first = int(std::floor(left * 1.5 + 0.5)), last = int(std::floor((left + 185) * 1.5 + 0.5)) - 1;
        QCOMPARE(surface->mapTo(surface->window(), QPoint()), QPoint()); // no menu bar
        QCOMPARE(device, QRect(QPoint(first, 300), QPoint(last, 550))); // 367 * 1.5 = 550.5

        // Drawn there from the rendition, one to one.
        const QImage shot = surface->grab().toImage();
        QCOMPARE(shot.devicePixelRatio(), 1.5);
        const QRect onSurface = device;
        QCOMPARE(rgb(shot.copy(onSurface)),
            rgb(QImage(":/pictures/target@1.5x.png").copy(QRect(QPoint(), onSurface.size()))));

        // The pointer meets it from its first device pixel to its last; a pixel short or beyond
        // misses it. (The positions are logical, as a platform gives them unrounded.)
        auto score = [&] { return std::stoi(std::string(game.Label1.Caption)); };
        const int before = score();
        auto move = [&](double deviceX) {
            QMouseEvent event(QEvent::MouseMove, QPointF(deviceX / 1.5, 201),
                surface->mapToGlobal(QPointF(deviceX / 1.5, 201)), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(surface, &event);
            return score();
        };
        QCOMPARE(move(first - 1), before);
        QCOMPARE(move(first), before + 1);
        game.Image1.Left = float(left * 15);
        game.Image1.Top = 3000;
        QCOMPARE(move(last + 1), before + 1);
        QCOMPARE(move(last), before + 2);
    }

    // A window asked for its client extent would lose its last device pixels: rounded down by
    // the toolkit (537 at 1.25 is 671.25), or floored to the two-pixel steps in which the window
    // manager sizes it (362 at 1.5 is 543, given 542; 403 at 1.75 is 705.25, given 704). Where
    // the toolkit gives no base size the steps may count from the minimum size instead (19, the
    // menu bar, is 33 at 1.75: 362 is 634 there, given 633), or from 0 all the same.
    void aWindowHoldsEveryDevicePixelOfItsClientArea_data()
    {
        QTest::addColumn<int>("logical");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<detail::SizeSteps>("steps");
        QTest::addColumn<int>("extent");
        const auto zero = detail::SizeSteps::fromZero, either = detail::SizeSteps::fromZeroOrMinimum;
        QTest::newRow("1") << 362 << 1.0 << 0 << zero << 362;
        QTest::newRow("1.25, a quarter pixel over") << 537 << 1.25 << 0 << zero << 538;
        QTest::newRow("1.25, on a pixel") << 344 << 1.25 << 0 << zero << 344;
        QTest::newRow("1.5, odd device extent") << 362 << 1.5 << 0 << zero << 363;
        QTest::newRow("1.5, even device extent") << 364 << 1.5 << 0 << zero << 364;
        QTest::newRow("1.75") << 403 << 1.75 << 0 << zero << 404;
        QTest::newRow("2") << 343 << 2.0 << 0 << zero << 343;
        QTest::newRow("1.75, a base size of 0 given") << 362 << 1.75 << 19 << zero << 362;
        QTest::newRow("1.75, steps from an odd minimum") << 362 << 1.75 << 19 << either << 363;
        QTest::newRow("1.75, steps from an even minimum") << 362 << 1.75 << 18 << either << 362;
        QTest::newRow("1.5, steps from an odd minimum") << 362 << 1.5 << 19 << either << 363;
        QTest::newRow("1.5, no minimum") << 364 << 1.5 << 0 << either << 364;
        QTest::newRow("1.25, one-pixel steps") << 537 << 1.25 << 19 << either << 538;
    }
    void aWindowHoldsEveryDevicePixelOfItsClientArea()
    {
        QFETCH(int, logical);
        QFETCH(qreal, ratio);
        QFETCH(int, minimum);
        QFETCH(detail::SizeSteps, steps);
        QFETCH(int, extent);
        QCOMPARE(detail::windowExtent(logical, ratio, minimum, steps), extent);
    }
};

QTEST_MAIN(ScaledTest)
#include "tst_scaled.moc"
