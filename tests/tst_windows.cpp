// The welcome window and how the four windows lead to one another.

#include "game/jeu.h"
#include "shell/accueil.h"
#include "shell/aide.h"
#include "shell/gagne.h"
#include "support.h"

using namespace forms;

// Tests of the welcome window and of how it opens, closes and ends the game, about and win
// windows. Each test gets a new Seams record, whose ends and boxes vectors the tests read, and
// begins with the welcome window shown.
class WindowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<support::Seams> seams;
    // The welcome window is one shared instance for every test, so only what init and cleanup
    // reset is fresh between tests.
    accueil& welcome = accueil::instance();

private slots:
    void init()
    {
        // The record is made anew before the show, so the ends and boxes checked later hold only
        // what this test caused.
        seams = std::make_unique<support::Seams>();
        welcome.show();
    }
    void cleanup() { seams.reset(); }

    void theWelcomeWindowHasItsLayout()
    {
        QCOMPARE(welcome.layout.caption, std::string_view("Ivrandel"));
        QCOMPARE(welcome.layout.backColor, colour::menuText);
        QCOMPARE(welcome.layout.icon, pictures::accueilIcon);
        QCOMPARE(support::surface(welcome)->size(), QSize(537, 343));
        QCOMPARE(std::string(welcome.Command1.Caption), std::string("C'est parti !"));
        // The point (380, 300) of the 537 by 343 surface must fall on the button's own widget,
        // which places the button in the lower right part of the surface.
        QCOMPARE(support::surface(welcome)->childAt(380, 300), welcome.Command1.native()->widget.data());
        QCOMPARE(Colour(welcome.Label2.ForeColor), Colour(0x00FFC0C0));
        QCOMPARE(int(welcome.Label2.BackStyle), 0);
        QVERIFY(std::string(welcome.Label2.Caption).find("Et ils ont des tirlotes, eux !  Leur tache")
            != std::string::npos);
        QCOMPARE(std::string(welcome.Label1.Caption), std::string("Bienvenue dans l'Ivrandel"));
        QCOMPARE(welcome.Label1.font.size, 18.0f);
        QCOMPARE(welcome.Image1.picture, pictures::title);
        QCOMPARE(welcome.Image2.picture, pictures::creature);
        // The menu bar: "fichier" drops down "quitter"; "à propos de..." acts at once.
        const QList<QAction*> bar = support::window(welcome)->menuBar()->actions();
        // Two top-level entries exactly; the second has no menu of its own, so choosing it acts
        // directly.
        QCOMPARE(bar.size(), 2);
        QCOMPARE(bar[0]->text(), QString("fichier"));
        QVERIFY(bar[0]->menu());
        QCOMPARE(bar[0]->menu()->actions().size(), 1);
        QCOMPARE(bar[0]->menu()->actions()[0]->text(), QString("quitter"));
        QCOMPARE(bar[1]->text(), QString("à propos de..."));
        QVERIFY(!bar[1]->menu());
    }

    void theStoryFitsItsBox()
    {
        // The story is drawn in the box of its label: nothing of it lies below the box.
        const QImage shot = support::surface(welcome)->grab().toImage();
        // QRect's inclusive edges give right() = 8 + 345 - 1 = 352 and bottom() = 192 + 161 - 1 =
        // 352, so the first scan covers columns 8 to 352 from row 353 to the last row of the grab.
        const QRect box(8, 192, 345, 161);
        for (int y = box.bottom() + 1; y < shot.height(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                QCOMPARE(shot.pixelColor(x, y), QColor(Qt::black));
        // And it uses most of its box's height: the last lines are there.
        bool inkNearBottom = false;
        // Rows 322 to 352, the lowest 31 of the box; the scan stops after the first row that holds
        // a non-black pixel, and the || skips further reads within that row.
        for (int y = box.bottom() - 30; y <= box.bottom() && !inkNearBottom; ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                inkNearBottom = inkNearBottom || shot.pixelColor(x, y) != QColor(Qt::black);
        QVERIFY(inkNearBottom);
    }

    void startUpShowsOnlyTheWelcomeWindowAndNothingMoves()
    {
        QVERIFY(bool(welcome.Visible));
        QVERIFY(!jeu::instance().loaded());
        QVERIFY(!aide::instance().loaded());
        QVERIFY(!gagné::instance().loaded());
        // No timer runs until a window is opened.
        QCOMPARE(testing::activeTimers(), 0);
    }

    void theButtonOpensOneGameWindow()
    {
        support::click(welcome.Command1);
        QVERIFY(bool(jeu::instance().Visible));
        QMainWindow* first = support::window(jeu::instance());
        // A second click while the game window is loaded reuses the same main window rather than
        // making another.
        support::click(welcome.Command1);
        QCOMPARE(support::window(jeu::instance()), first);
        QVERIFY(bool(welcome.Visible));
    }

    void closingTheGameWindowGivesANewOneNextTime()
    {
        support::click(welcome.Command1);
        support::close(jeu::instance());
        // Closing unloads the game window, so the next click has to load a new one.
        QVERIFY(!jeu::instance().loaded());
        QVERIFY(bool(welcome.Visible));
        support::click(welcome.Command1);
        QVERIFY(bool(jeu::instance().Visible));
    }

    void theAboutEntryOpensTheAboutWindowOnce()
    {
        support::choose(welcome.apd);
        QVERIFY(bool(aide::instance().Visible));
        QMainWindow* first = support::window(aide::instance());
        support::choose(welcome.apd);
        QCOMPARE(support::window(aide::instance()), first);
        support::close(aide::instance());
        QVERIFY(!aide::instance().loaded());
        // Closing the about window does not end the program.
        QVERIFY(seams->ends.empty());
    }

    void quitEndsTheProgramWithEveryWindow_data()
    {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("quitter") << true;
        QTest::newRow("close button") << false;
    }
    void quitEndsTheProgramWithEveryWindow()
    {
        QFETCH(bool, byMenu);
        support::click(welcome.Command1);
        support::choose(welcome.apd);
        // Setting Visible is enough to load and show the win window.
        gagné::instance().Visible = true;
        if (byMenu)
            support::choose(welcome.quit);
        else
            support::close(welcome);
        // One end with code 0 and no message box, whichever way the quit happened.
        QCOMPARE(seams->ends, std::vector<int>{0});
        QVERIFY(seams->boxes.empty());
        // Every form still registered, including the win window shown above, must be unloaded.
        for (FormBase* form : FormBase::all())
            QVERIFY(!form->loaded());
        // The win window's Unload handler did not run: it would have loaded the welcome window.
        QVERIFY(!welcome.loaded());
        QCOMPARE(testing::activeTimers(), 0);
    }

    void closingTheWinWindowBringsTheWelcomeWindowForward()
    {
        gagné::instance().Visible = true;
        QVERIFY(bool(gagné::instance().Visible));
        support::close(gagné::instance());
        // Closing the win window unloads it and shows the welcome window, yet the program goes on.
        QVERIFY(!gagné::instance().loaded());
        QVERIFY(bool(welcome.Visible));
        QVERIFY(seams->ends.empty());
    }
};

QTEST_MAIN(WindowsTest)
#include "tst_windows.moc"
