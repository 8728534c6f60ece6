/*
 * Checks the menu bar built by MainMenu::build. Each quit and edit item must have the expected
 * text, shortcut and parent menu title, and the edit commands must act on the field that has
 * keyboard focus. Items are found by exact text across the top-level menus, taking the first
 * match.
 */
#include "app/MainMenu.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

using namespace veltrane;

namespace {

// Searches only one level deep: the submenu of each menu-bar action. Returns the first action
// whose text matches exactly, or null.
QAction *findAction(QMenuBar *bar, const QString &text)
{
    for (QAction *menuAction : bar->actions())
        if (QMenu *menu = menuAction->menu())
            for (QAction *a : menu->actions())
                if (a->text() == text)
                    return a;
    return nullptr;
}

} // namespace

class TestMainMenu : public QObject
{
    Q_OBJECT
private slots:
    void entriesAndShortcuts_data();
    void entriesAndShortcuts();
    void editCommandsActOnTheFocusedField();
};

void TestMainMenu::entriesAndShortcuts_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addRow("quit") << "VT Redezoduv Safari"
                          << "Quitter VT Redezoduv Safari" << QKeySequence(u"Ctrl+Q"_qs);
    QTest::addRow("undo") << "Édition"
                          << "Annuler" << QKeySequence(u"Ctrl+Z"_qs);
    QTest::addRow("redo") << "Édition"
                          << "Rétablir" << QKeySequence(u"Ctrl+Shift+Z"_qs);
    QTest::addRow("cut") << "Édition"
                         << "Couper" << QKeySequence(u"Ctrl+X"_qs);
    QTest::addRow("copy") << "Édition"
                          << "Copier" << QKeySequence(u"Ctrl+C"_qs);
    QTest::addRow("paste") << "Édition"
                           << "Coller" << QKeySequence(u"Ctrl+V"_qs);
    QTest::addRow("select all") << "Édition"
                                << "Tout sélectionner" << QKeySequence(u"Ctrl+A"_qs);
}

void TestMainMenu::entriesAndShortcuts()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QKeySequence, keys);
    // Built without a parent here, so the unique_ptr deletes the bar when the row ends.
    std::unique_ptr<QMenuBar> bar(MainMenu::build());
    QAction *action = findAction(bar.get(), item);
    QVERIFY(action);
    QCOMPARE(action->shortcut(), keys);
    // The action's QObject parent is expected to be the menu named in the row.
    QCOMPARE(qobject_cast<QMenu *>(action->parent())->title(), menu);
}

void TestMainMenu::editCommandsActOnTheFocusedField()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // Built with the window as parent, which then owns it.
    QMenuBar *bar = MainMenu::build(&window);
    layout->setMenuBar(bar);
    // A second field that never receives text: it must still be empty at the end, showing the
    // commands did not reach it.
    auto *other = new QLineEdit(&window);
    auto *field = new QLineEdit(&window);
    layout->addWidget(other);
    layout->addWidget(field);
    window.show();
    // Focus can only be given once the window is shown, so exposure is awaited first.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, u"dovadagraphie"_qs);

    // Select all selects the typed word, cut empties the field, undo restores it, and redo empties
    // it again, all on the focused field.
    findAction(bar, u"Tout sélectionner"_qs)->trigger();
    QCOMPARE(field->selectedText(), u"dovadagraphie"_qs);
    findAction(bar, u"Couper"_qs)->trigger();
    QCOMPARE(field->text(), QString());
    findAction(bar, u"Annuler"_qs)->trigger();
    QCOMPARE(field->text(), u"dovadagraphie"_qs);
    findAction(bar, u"Rétablir"_qs)->trigger();
    QCOMPARE(field->text(), QString());
    QCOMPARE(other->text(), QString());
}

QTEST_MAIN(TestMainMenu)
#include "tst_main_menu.moc"
