// What assistive technology reads: each window's controls in layout order under its surface, with
// their roles, names, places and visibility, and the message boxes as alerts. The events of a
// change need a desktop's accessibility bus: the end-to-end test listens to them.

#include <QAccessible>
#include <QMessageBox>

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
