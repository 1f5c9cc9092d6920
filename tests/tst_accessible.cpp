// What assistive technology reads: each window's controls in layout order under its surface, with
// their roles, names, places and visibility, and the message boxes as alerts; and what the
// announcers say, heard through the toolkit with assistive technology turned on. The events of
// a change on a desktop's accessibility bus: the end-to-end test listens to them.

#include <QAccessible>
#include <QMessageBox>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "game/jeu.h"
#include "shell/accueil.h"
#include "shell/aide.h"
#include "shell/gagne.h"
#include "support.h"

using namespace forms;

namespace {

QAccessibleInterface* surfaceOf(FormBase& form)
{
    return QAccessible::queryAccessibleInterface(support::surface(form));
}

// What a reader hears of the announcers: the words of each notification as it shows. The toolkit
// tells assistive technology only while some is listening, so this listens while it lives, as a
// reader on the accessibility bus would.
class Heard {
public:
    Heard()
    {
        said = &words;
        previous = QAccessible::installUpdateHandler(&record);
        platform()->setActive(true);
    }
    ~Heard()
    {
        platform()->setActive(false);
        QAccessible::installUpdateHandler(previous);
        said = nullptr;
    }

    QStringList words;

private:
    static QPlatformAccessibility* platform() { return QGuiApplicationPrivate::platformIntegration()->accessibility(); }

    static void record(QAccessibleEvent* event)
    {
        if (event->type() != QAccessible::ObjectShow)
            return;
        if (QAccessibleInterface* iface = event->accessibleInterface();
            iface && iface->role() == QAccessible::Notification)
            said->append(iface->text(QAccessible::Name));
    }

    static inline QStringList* said = nullptr;
    QAccessible::UpdateHandler previous;
};

// Windows that are no game. A tally's numbers declare no words; a round says its own, as it
// loads and for its count.
class tally : public Form<tally> {
public:
    tally()
        : Form({.caption = "Tally"})
    {
    }
    Label note{this, {.caption = "12", .top = 600}};
    Label count{this, {.caption = "7", .top = 0}};
};

class manche : public Form<manche> {
public:
    manche()
        : Form({.caption = "Manche", .spokenOnLoad = "Nouvelle manche."})
    {
    }
    Label count{this, {.caption = "7", .spoken = "{} points sur {}"}};
    Label note{this, {.caption = "en cours", .top = 600}};
};

// Ways of leaving the game window for another and coming back to it, the same game going on.
enum class Away { minimised, hidden, won };

// Announcements come at least a second apart: long enough a wait for one held back.
constexpr int spoken = 3000;
// Long enough for the platform's answers to a window's change (a new state, the active window).
constexpr int settle = 50;

} // namespace

class AccessibleTest : public QObject {
    Q_OBJECT

    std::unique_ptr<support::Seams> seams;

private slots:
    void init() { seams = std::make_unique<support::Seams>(); }
    void cleanup() { seams.reset(); }

    // Every control with a place, in layout order, tied both ways to its surface, where its
    // window draws it.
    void tree_data()
    {
        QTest::addColumn<FormBase*>("form");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("accueil") << static_cast<FormBase*>(&accueil::instance())
                                 << QStringList{"C'est parti !", "*", "Bienvenue dans l'Ivrandel", "zirlou", "brimal"};
        QTest::newRow("jeu") << static_cast<FormBase*>(&jeu::instance())
                             << QStringList{"tirlote", "tirlote", "zirlou", "0"};
        QTest::newRow("aide") << static_cast<FormBase*>(&aide::instance())
                              << QStringList{"*", "bannière de glyphes", "www.ivrandel.example", "petit fantôme",
                                     "bannière du site", "*", "*", "deux fantômes", "*", "*"};
        QTest::newRow("gagné") << static_cast<FormBase*>(&gagné::instance())
                               << QStringList{"Zirlou ! Zirlouuu !", "Bravo quoi! ( ^ - ^ )", "*", "Vous avez gagné!"};
    }
    void tree()
    {
        QFETCH(FormBase*, form);
        QFETCH(QStringList, names);
        form->show();
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(support::window(*form));
        QCOMPARE(window->text(QAccessible::Name), QString::fromUtf8(form->layout.caption.data()));
        QAccessibleInterface* surface = surfaceOf(*form);
        QVERIFY(window->indexOfChild(surface) >= 0);
        QCOMPARE(surface->childCount(), names.size());

        int i = 0;
        for (Control* c : form->controls()) {
            if (c->kind() == Control::Kind::timer || c->kind() == Control::Kind::menu)
                continue;
            QAccessibleInterface* child = surface->child(i);
            QVERIFY(child && child->isValid());
            QCOMPARE(child->parent(), surface);
            QCOMPARE(surface->indexOfChild(child), i);
            if (names[i] != "*")
                QCOMPARE(child->text(QAccessible::Name), names[i]);
            QVERIFY(!child->text(QAccessible::Name).isEmpty());
            const auto role = child->role();
            switch (c->kind()) {
            case Control::Kind::label:
                QCOMPARE(role, QAccessible::StaticText);
                QCOMPARE(
                    child->text(QAccessible::Name), QString::fromStdString(static_cast<Label*>(c)->Caption.stored()));
                break;
            case Control::Kind::button:
                QCOMPARE(role, QAccessible::Button);
                break;
            default:
                QCOMPARE(role, QAccessible::Graphic);
                QVERIFY(child->imageInterface());
            }
            const auto& placed = static_cast<PlacedControl&>(*c);
            QCOMPARE(child->state().invisible, !placed.Visible.stored());
            if (placed.Visible.stored()) {
                const QPoint corner = support::surface(*form)->mapToGlobal(support::pixels(placed.Left, placed.Top));
                QCOMPARE(child->rect().topLeft(), corner);
                // What lies above it elsewhere is not its place's concern; at its own corner only
                // a control of the same window answers.
                QAccessibleInterface* at = surface->childAt(corner.x(), corner.y());
                QVERIFY(at && surface->indexOfChild(at) >= 0);
            }
            ++i;
        }
    }

    // The target lies under a picture box nowhere at the start; above a label, an image answers.
    void topmost()
    {
        jeu& game = jeu::instance();
        game.show();
        QAccessibleInterface* surface = surfaceOf(game);
        const QPoint target = support::surface(game)->mapToGlobal(support::pixels(4440 + 100, 3240 + 100));
        QCOMPARE(surface->childAt(target.x(), target.y())->text(QAccessible::Name), QString("zirlou"));
        game.Image1.Left = 0, game.Image1.Top = 360;
        const QPoint score = support::surface(game)->mapToGlobal(support::pixels(15, 375));
        QCOMPARE(surface->childAt(score.x(), score.y())->text(QAccessible::Name), QString("zirlou"));
        game.Image1.Visible = false;
        QCOMPARE(surface->childAt(score.x(), score.y())->text(QAccessible::Name), QString("0"));
    }

    // A window that unloads drops the interfaces of what it drew; loaded again, it has new ones.
    void unload()
    {
        accueil& welcome = accueil::instance();
        welcome.show();
        QAccessibleInterface* story = surfaceOf(welcome)->child(1);
        const QAccessible::Id id = QAccessible::uniqueId(story);
        welcome.destroy();
        QVERIFY(!QAccessible::accessibleInterface(id));
        welcome.show();
        QAccessibleInterface* again = surfaceOf(welcome)->child(1);
        QVERIFY(again && again->isValid());
        QVERIFY(again->text(QAccessible::Name).startsWith("L'ivrandel est un jeu"));
    }

    // A game starts when its window loads, not each time it comes back: brought back, the window
    // tells its score only; closed and opened again, it is a new game.
    void startToldOnLoad_data()
    {
        QTest::addColumn<Away>("away");
        QTest::newRow("minimised, the about window opened") << Away::minimised;
        QTest::newRow("hidden, the welcome window shown") << Away::hidden;
        QTest::newRow("hidden by a win") << Away::won;
    }
    void startToldOnLoad()
    {
        QFETCH(Away, away);
        Heard heard;
        jeu& game = jeu::instance();
        game.show();
        QTRY_COMPARE_WITH_TIMEOUT(heard.words, QStringList{"Partie commencée. Score : 0"}, spoken);
        game.Label1.Caption = "3";
        QTRY_COMPARE_WITH_TIMEOUT(heard.words.size(), 2, spoken);
        QCOMPARE(heard.words.last(), "Score : 3");

        // Each step as the windowing system would let it pass, before the next.
        switch (away) {
        case Away::minimised:
            support::window(game)->showMinimized();
            QTest::qWait(settle);
            aide::instance().show();
            break;
        case Away::hidden:
            game.Visible = false;
            accueil::instance().show();
            break;
        case Away::won:
            game.Visible = false;
            gagné::instance().Visible = true;
            break;
        }
        QTest::qWait(settle);
        game.show();
        // The window manager makes it active once it is back (the offscreen platform drops what
        // the window asked while still minimised).
        QTest::qWait(settle);
        support::window(game)->activateWindow();
        // The other windows tell their own texts meanwhile; the game's are those with its score.
        const auto gameWords = [&heard] { return heard.words.filter("Score"); };
        QTRY_COMPARE_WITH_TIMEOUT(gameWords().size(), 3, spoken);
        QCOMPARE(gameWords().last(), "Score : 3");

        game.unload();
        game.show();
        QTRY_COMPARE_WITH_TIMEOUT(heard.words.last(), "Partie commencée. Score : 0", spoken);
    }

    // A window says the words its layout gives and none of its own: a label that declares none
    // is told as its caption, a number as much as any text, and one that does in those words,
    // where its caption stands for each "{}".
    void windowsWords_data()
    {
        QTest::addColumn<FormBase*>("form");
        QTest::addColumn<Label*>("label");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("changed");
        tally& t = tally::instance();
        manche& m = manche::instance();
        QTest::newRow("no words") << static_cast<FormBase*>(&t) << &t.note << "7 12"
                                  << "13";
        QTest::newRow("the layout's words")
            << static_cast<FormBase*>(&m) << &m.count << "Nouvelle manche. 7 points sur 7 en cours"
            << "13 points sur 13";
    }
    void windowsWords()
    {
        QFETCH(FormBase*, form);
        QFETCH(Label*, label);
        QFETCH(QString, opened);
        QFETCH(QString, changed);
        Heard heard;
        form->show();
        QTRY_COMPARE_WITH_TIMEOUT(heard.words, QStringList{opened}, spoken);
        label->Caption = "13";
        QTRY_COMPARE_WITH_TIMEOUT(heard.words, (QStringList{opened, changed}), spoken);
    }

    // The defeat's box and the box of an error are alerts, named by their titles.
    void messageBoxes_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("defeat") << int(QMessageBox::Information) << "C'est tout!"
                                << "Désolé vous avez perdu!";
        QTest::newRow("error") << int(QMessageBox::Critical) << "Ivrandel"
                               << "Erreur interne : exemple";
    }
    void messageBoxes()
    {
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, text);
        accueil::instance().load();
        QMessageBox box(QMessageBox::Icon(icon), title, text, QMessageBox::Ok);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
        QCOMPARE(iface->role(), QAccessible::AlertMessage);
        QCOMPARE(iface->text(QAccessible::Name), title);
        QCOMPARE(iface->text(QAccessible::Description), text);
    }
};

QTEST_MAIN(AccessibleTest)
#include "tst_accessible.moc"
