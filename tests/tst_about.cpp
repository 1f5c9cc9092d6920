// The about window: its layout, its pictures drawn whole, and the blinking address.

#include <QPalette>

#include "shell/accueil.h"
#include "shell/aide.h"
#include "support.h"

using namespace forms;

// The about window, reached as a player would through the welcome window's menu entry. Each test
// starts with fresh seams on the manual clock and opens the about window from the welcome window.
// Cleanup unloads every window and restores the default palette. Timer1 ticks every 50 ms of that
// clock. On each tick, a stored button-text code becomes dark green and any other code becomes the
// button text. The tests read the stored code rather than the drawn colour, so the palette in use
// does not change what they see.
class AboutTest : public QObject {
    Q_OBJECT

    std::unique_ptr<support::Seams> seams;
    // Bound once to the shared instance: after a close, the tests reopen this same object.
    aide& about = aide::instance();

    // The stored colour code; what is drawn for it can depend on the palette.
    Colour address() { return about.Label4.ForeColor; }

private slots:
    void init()
    {
        // The seams come first so that the manual clock is on before the about window's timer
        // starts.
        seams = std::make_unique<support::Seams>();
        accueil::instance().show();
        support::choose(accueil::instance().apd);
    }
    void cleanup()
    {
        seams.reset();
        // theStoredCodeDecidesWhateverTheScheme replaces the application palette, so the default
        // goes back here.
        QApplication::setPalette(QPalette());
    }

    void theWindowHasItsLayout()
    {
        QCOMPARE(about.layout.caption, std::string_view("à propos de..."));
        QCOMPARE(about.layout.backColor, colour::buttonFace);
        QCOMPARE(about.layout.icon, pictures::aideIcon);
        QCOMPARE(support::surface(about)->size(), QSize(617, 403));
        QCOMPARE(int(about.Timer1.Interval), 50);
        QCOMPARE(about.Label4.ToolTipText, std::string("THE BEST"));
        QCOMPARE(about.Label4.font.size, 18.0f);
        QCOMPARE(about.Image2.Tag, std::string("harf harf harf trop génial ce jeu!!!!"));
        QVERIFY(
            QString::fromStdString(about.Image1.ToolTipText)
                .endsWith(
                    " ( ça ne sert à rien de cliquer ici comme un malade pendant des heures il ne se passera rien)"));
        QVERIFY(about.Image1.ToolTipText.find(".example") != std::string::npos);
        QCOMPARE(about.Image1.picture, pictures::accueilIcon);
    }

    void everyPictureIsDrawnWhole()
    {
        // RGB32 lets pixels compare as 0xRRGGBB. Only fully opaque picture pixels are checked,
        // since partly transparent ones blend with the background.
        const QImage shot = support::surface(about)->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (const Image* image : {&about.Image1, &about.Image2, &about.Image3, &about.Image4, &about.Image5}) {
            const QImage picture = detail::pixmap(image->picture).toImage().convertToFormat(QImage::Format_ARGB32);
            const QPoint at = support::pixels(image->Left, image->Top);
            QCOMPARE(picture.size(), QSize(support::px(image->Width), support::px(image->Height)));
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (qAlpha(picture.pixel(x, y)) == 255)
                        QCOMPARE(shot.pixel(at + QPoint(x, y)) & 0xFFFFFF, picture.pixel(x, y) & 0xFFFFFF);
        }
    }

    void theAddressBlinks()
    {
        QCOMPARE(address(), aide::darkGreen);
        // 49 ms is one short of the 50 ms interval, so no tick has come yet.
        testing::advance(49);
        QCOMPARE(address(), aide::darkGreen);
        for (Colour expected : {colour::buttonText, aide::darkGreen, colour::buttonText, aide::darkGreen}) {
            testing::advance(50);
            QCOMPARE(address(), expected);
        }
    }

    void anyOtherColourGivesWayToTheButtonText()
    {
        // Red is a code the blink never sets itself: the next tick still gives the button text,
        // and the one after gives dark green.
        about.Label4.ForeColor = 0x000000FF;
        testing::advance(50);
        QCOMPARE(address(), colour::buttonText);
        testing::advance(50);
        QCOMPARE(address(), aide::darkGreen);
    }

    void theStoredCodeDecidesWhateverTheScheme()
    {
        // A scheme whose button text is itself dark green: the label still alternates its codes.
        QPalette green = QApplication::palette();
        green.setColor(QPalette::ButtonText, QColor(0, 64, 0));
        QApplication::setPalette(green);
        testing::advance(50);
        QCOMPARE(address(), colour::buttonText);
        testing::advance(50);
        QCOMPARE(address(), aide::darkGreen);
        // And what is drawn follows the scheme.
        about.Label4.ForeColor = colour::buttonText;
        // resolve turns the button-text code into the palette's current colour, here the green set
        // above.
        QCOMPARE(detail::resolve(address()), QColor(0, 64, 0));
    }

    void reopeningStartsAgainInDarkGreen()
    {
        testing::advance(50);
        QCOMPARE(address(), colour::buttonText);
        support::close(about);
        QVERIFY(!about.loaded());
        // Ticks would fall at 100, 150 and so on up to 500; the dark green after reopening shows
        // that none came.
        testing::advance(500); // no ticks while closed
        support::choose(accueil::instance().apd);
        QCOMPARE(address(), aide::darkGreen);
        testing::advance(50);
        QCOMPARE(address(), colour::buttonText);
    }

    void choosingTheEntryAgainDoesNotRestartTheBlink()
    {
        testing::advance(50); // t = 50: button text
        testing::advance(25); // t = 75
        support::choose(accueil::instance().apd); // brought forward only
        // Choosing the entry at 75 left the timer's phase alone, so the tick still falls at 100.
        testing::advance(25); // t = 100: the next tick, not one at 125
        QCOMPARE(address(), aide::darkGreen);
    }
};

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
