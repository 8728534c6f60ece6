// The entry and confirmation panels in a real panel window: the three triggers of the DOI
// check, the error line, the confirmation's sections, and the keys (Return, Ctrl+Return,
// Ctrl+Escape, Escape) with the callbacks each one reaches.
#include "WindowsTestSupport.h"

#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "workflows/doiimport/DOIImportView.h"
#include "workflows/doiimport/DOIManageView.h"
#include "workflows/doiimport/ManualDOIView.h"
#include "workflows/shared/CheckboxSection.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace veltrane;

// Each test builds a fresh panel, shows it through presentAndWait in the window of a new
// ImportWindowManager, and drives it with real key and mouse events. It then checks what the
// panel's callbacks recorded and whether the window is still visible.
class TestDOIImportPanels : public QObject
{
    Q_OBJECT

private slots:
    // Each data row gets a new manager and an empty record, so no window, focus or handed-on text
    // carries over from the row before.
    void init();
    void cleanup();
    void entryFieldAndLabels();
    void entryTriggers_data();
    void entryTriggers();
    void cancelHandsOnTheEmptyText_data();
    void cancelHandsOnTheEmptyText();
    void confirmationKeys_data();
    void confirmationKeys();
    void confirmationWithoutLists();
    void managedPanelKeys_data();
    void managedPanelKeys();

private:
    // Waits for the window to become active so that focus and key events reach the panel. A
    // timeout only warns, which leaves the test's own checks to report what went wrong.
    void presentAndWait(QWidget *panel);

    // This is the window every panel is shown in, and cleanup resets it after each row.
    std::unique_ptr<ImportWindowManager> m_manager;
    // Holds each text that the ManualDOIView callback receives, in order. A cancel shows up here
    // as a single empty QString, not as the typed text.
    QStringList m_handedOn;
};

void TestDOIImportPanels::init()
{
    m_manager = std::make_unique<ImportWindowManager>();
    m_handedOn.clear();
}

void TestDOIImportPanels::cleanup()
{
    m_manager.reset();
}

void TestDOIImportPanels::presentAndWait(QWidget *panel)
{
    m_manager->present(panel);
    if (!QTest::qWaitForWindowActive(m_manager->window()))
        qWarning("the panel window did not become active");
}

void TestDOIImportPanels::entryFieldAndLabels()
{
    // The callback only records what it is handed, so the test can compare the whole sequence
    // later.
    auto *view = new ManualDOIView([this](const QString &doi) { m_handedOn.append(doi); });
    presentAndWait(view);
    QCOMPARE(view->width(), 320);
    // Focus starting in the DOI field depends on presentAndWait having made the window active
    // first.
    QCOMPARE(QApplication::focusWidget(), view->doiField());
    QCOMPARE(view->doiField()->placeholderText(), QStringLiteral("10.xxxx/…"));
    QCOMPARE(view->doiField()->accessibleName(), QStringLiteral("Saisir un DOI"));
    QCOMPARE(view->doiField()->accessibleDescription(),
             QStringLiteral("Exemple : 10.1038/nature12345"));
    QCOMPARE(view->saveButton()->accessibleName(), QStringLiteral("Enregistrer la référence"));
    QCOMPARE(view->saveButton()->accessibleDescription(),
             QStringLiteral("Bouton par défaut, activable avec Entrée"));
    // With an empty field the save button starts disabled and the error line starts hidden; only a
    // failed check shows it.
    QVERIFY(!view->saveButton()->isEnabled());
    QVERIFY(view->errorLabel()->isHidden());
}

void TestDOIImportPanels::entryTriggers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QStringList>("handedOn");
    QTest::addColumn<bool>("error");
    // This is the cleaned form every accepted row expects. For example, " 10.1038/nature12345. "
    // typed in the field is handed on without its spaces and final full stop.
    const QString doi = QStringLiteral("10.1038/nature12345");
    // Return in the field submits whatever it holds.
    QTest::addRow("field, DOI") << QStringLiteral(" 10.1038/nature12345. ") << "field"
                                << QStringList{doi} << false;
    // Return in the field runs the check even on an empty or blank field, so these rows show the
    // error. The same text behind the window's Return does nothing.
    QTest::addRow("field, empty") << QString() << "field" << QStringList() << true;
    QTest::addRow("field, spaces") << QStringLiteral("   ") << "field" << QStringList() << true;
    // Return elsewhere in the window acts only on a field with more than spaces.
    QTest::addRow("window, DOI") << doi << "window" << QStringList{doi} << false;
    // Return from another widget passes no empty or blank text to the check, so no error appears
    // and nothing is handed on.
    QTest::addRow("window, empty") << QString() << "window" << QStringList() << false;
    QTest::addRow("window, spaces") << QStringLiteral("  ") << "window" << QStringList() << false;
    // The button and Ctrl+Return, only while enabled.
    QTest::addRow("button, punctuation")
        << QStringLiteral(".,") << "button" << QStringList() << true;
    // Ctrl+Return with a single space does nothing, like the disabled button. "doi:10.1/x" enables
    // the button but fails the check, so it shows the error.
    QTest::addRow("Ctrl+Return, DOI") << doi << "ctrl" << QStringList{doi} << false;
    QTest::addRow("Ctrl+Return, spaces") << QStringLiteral(" ") << "ctrl" << QStringList() << false;
    QTest::addRow("Ctrl+Return, refused")
        << QStringLiteral("doi:10.1/x") << "ctrl" << QStringList() << true;
}

void TestDOIImportPanels::entryTriggers()
{
    QFETCH(QString, typed);
    QFETCH(QString, trigger);
    QFETCH(QStringList, handedOn);
    QFETCH(bool, error);
    auto *view = new ManualDOIView([this](const QString &doi) { m_handedOn.append(doi); });
    presentAndWait(view);
    // keyClicks types one character at a time, so the field's edit handling runs as it would for a
    // user.
    QTest::keyClicks(view->doiField(), typed);
    if (trigger == u"field") {
        QTest::keyClick(view->doiField(), Qt::Key_Return);
    } else if (trigger == u"window") {
        // Moving focus to the cancel button sends Return through the window rather than the field.
        // The key goes to whatever widget holds focus.
        view->cancelButton()->setFocus();
        QTest::keyClick(m_manager->window()->focusWidget(), Qt::Key_Return);
    } else if (trigger == u"button") {
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    } else {
        QTest::keyClick(view->doiField(), Qt::Key_Return, Qt::ControlModifier);
    }
    QCOMPARE(m_handedOn, handedOn);
    QCOMPARE(view->errorLabel()->isVisible(), error);
    // The field keeps the raw text even when a trimmed DOI was handed on.
    QCOMPARE(view->doiField()->text(), typed);
    if (error) {
        QCOMPARE(view->errorLabel()->text(),
                 QStringLiteral("Format invalide. Un DOI commence par « 10. »"));
        QCOMPARE(view->errorLabel()->accessibleName(),
                 QStringLiteral("Erreur : Format invalide. Un DOI commence par « 10. »"));
        // Editing does not clear the line.
        QTest::keyClicks(view->doiField(), QStringLiteral("10.1/x"));
        // Typing a valid DOI after a failure leaves the error line up; only the next check changes
        // it.
        QVERIFY(view->errorLabel()->isVisible());
    }
    // Neither handing on nor refusing closes the window; that is left to the code behind the
    // callback.
    QVERIFY(m_manager->window()->isVisible());
}

void TestDOIImportPanels::cancelHandsOnTheEmptyText_data()
{
    QTest::addColumn<bool>("byKeys");
    QTest::addRow("Annuler") << false;
    // Both rows check that the cancel path, by button or by Ctrl+Escape, hands on the same empty
    // text.
    QTest::addRow("Ctrl+Escape") << true;
}

void TestDOIImportPanels::cancelHandsOnTheEmptyText()
{
    QFETCH(bool, byKeys);
    auto *view = new ManualDOIView([this](const QString &doi) { m_handedOn.append(doi); });
    presentAndWait(view);
    // Text is typed first so the test can show that cancel hands on an empty string and not the
    // field's content.
    QTest::keyClicks(view->doiField(), QStringLiteral("10.1/x"));
    if (byKeys)
        QTest::keyClick(view->doiField(), Qt::Key_Escape, Qt::ControlModifier);
    else
        QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    QCOMPARE(m_handedOn, QStringList{QString()});
    // Escape alone is the window's: it closes without the panel's callback.
    QTest::keyClick(view->doiField(), Qt::Key_Escape);
    // The count stays at one because plain Escape reaches no panel callback.
    QCOMPARE(m_handedOn.size(), 1);
    QVERIFY(!m_manager->window()->isVisible());
}

void TestDOIImportPanels::confirmationKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("outcome"); // "import", "cancel" or "closed"
    QTest::addRow("Return") << "Return"
                            << "import";
    QTest::addRow("Ctrl+Return") << "Ctrl+Return"
                                 << "import";
    QTest::addRow("button") << "button"
                            << "import";
    QTest::addRow("Ctrl+Escape") << "Ctrl+Escape"
                                 << "cancel";
    QTest::addRow("Escape") << "Escape"
                            << "closed";
    // Shift+Return is expected to import nothing, cancel nothing and leave the window open.
    QTest::addRow("Shift+Return") << "Shift+Return"
                                  << "none";
}

void TestDOIImportPanels::confirmationKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, outcome);
    DOIImportView::Content content;
    content.doi = QStringLiteral("10.1/x");
    content.title = QStringLiteral("Un titre");
    // Two groups let the test tick only the second and check that the first stays out of the set.
    content.groups = {{QStringLiteral("g1"), QStringLiteral("Labo")},
                      {QStringLiteral("g2"), QStringLiteral("Équipe")}};
    content.dovadas = {{QStringLiteral("d1"), QStringLiteral("Thèse")}};
    // Holds each (groups, dovadas) pair the import callback receives, so the test can count
    // imports and check the ids.
    QList<QPair<QSet<QString>, QSet<QString>>> imports;
    int cancels = 0;
    auto *view = new DOIImportView(
        content,
        [&imports](const QSet<QString> &groups, const QSet<QString> &dovadas) {
            imports.append({groups, dovadas});
        },
        [&cancels] { ++cancels; });
    presentAndWait(view);
    QCOMPARE(view->width(), 460);
    QCOMPARE(view->saveButton()->accessibleName(),
             QStringLiteral("Enregistrer la référence dans Veltrane"));
    QCOMPARE(view->saveButton()->accessibleDescription(),
             QStringLiteral("Bouton par défaut, activable avec Entrée"));
    // Tick, untick, tick: the id is in the set once.
    for (int i = 0; i < 3; ++i)
        view->groupsSection()->checkBoxes().at(1)->click();
    // The loop clicks box 1 (g2) three times from unticked, so it ends ticked. This box ticks d1,
    // giving one id in each set.
    view->dovadasSection()->checkBoxes().at(0)->click();

    // Keys go to whatever holds focus once the boxes have been clicked. The check that it sits
    // inside the panel means the panel's own key handling sees the key before the window does.
    QWidget *target = m_manager->window()->focusWidget();
    QVERIFY(target && view->isAncestorOf(target));
    if (key == u"Return")
        QTest::keyClick(target, Qt::Key_Return);
    else if (key == u"Ctrl+Return")
        QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
    else if (key == u"Shift+Return")
        QTest::keyClick(target, Qt::Key_Return, Qt::ShiftModifier);
    else if (key == u"button")
        QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    else if (key == u"Ctrl+Escape")
        QTest::keyClick(target, Qt::Key_Escape, Qt::ControlModifier);
    else
        QTest::keyClick(target, Qt::Key_Escape);

    // Return, Ctrl+Return and the button each give exactly one import. Ctrl+Escape, Escape and
    // Shift+Return give none.
    QCOMPARE(imports.size(), outcome == u"import" ? 1 : 0);
    if (!imports.isEmpty()) {
        // The set holds g2 once despite three clicks, and g1, never clicked, is absent.
        QCOMPARE(imports.first().first, QSet<QString>{QStringLiteral("g2")});
        QCOMPARE(imports.first().second, QSet<QString>{QStringLiteral("d1")});
    }
    QCOMPARE(cancels, outcome == u"cancel" ? 1 : 0);
    // Only plain Escape hides the window. Ctrl+Escape goes to the cancel callback and leaves the
    // window open.
    QCOMPARE(m_manager->window()->isVisible(), outcome != u"closed");
}

void TestDOIImportPanels::confirmationWithoutLists()
{
    DOIImportView::Content content;
    content.doi = QStringLiteral("10.1/x");
    // An empty but set authors text still produces an Auteurs row, shown with an empty value.
    content.authors = QString();
    QList<QPair<QSet<QString>, QSet<QString>>> imports;
    auto *view = new DOIImportView(
        content,
        [&imports](const QSet<QString> &groups, const QSet<QString> &dovadas) {
            imports.append({groups, dovadas});
        },
        [] {});
    presentAndWait(view);
    QCOMPARE(view->groupsSection()->emptyLabel()->text(),
             QStringLiteral("Aucun groupe disponible."));
    QCOMPARE(view->dovadasSection()->emptyLabel()->text(),
             QStringLiteral("Aucune dovadagraphie disponible."));
    // With both lists empty, each section shows its empty label and no checkbox exists anywhere in
    // the panel.
    QVERIFY(view->findChildren<QCheckBox *>().isEmpty());
    QStringList rows;
    for (QWidget *row : view->rowWidgets())
        rows.append(row->accessibleName());
    // The spoken name is the label, " : ", then the value, so empty authors give "Auteurs : " with
    // a trailing space. The title left at its default gives no row.
    QCOMPARE(rows, (QStringList{QStringLiteral("Auteurs : "), QStringLiteral("DOI : 10.1/x")}));
    // The label column: right-aligned, 70 wide, the label followed by " :".
    auto *label = view->rowWidgets().first()->findChildren<QLabel *>().first();
    QCOMPARE(label->text(), QStringLiteral("Auteurs :"));
    QCOMPARE(label->width(), 70);
    QVERIFY(label->alignment() & Qt::AlignRight);
    // Saving with nothing to tick still calls import once, with two empty sets.
    QTest::mouseClick(view->saveButton(), Qt::LeftButton);
    QCOMPARE(imports.size(), 1);
    QVERIFY(imports.first().first.isEmpty() && imports.first().second.isEmpty());
}

void TestDOIImportPanels::managedPanelKeys_data()
{
    QTest::addColumn<QString>("key");
    // This is how many times the done callback should run; 1 also means the window ends hidden.
    QTest::addColumn<int>("closes");
    QTest::addRow("Terminé") << "button" << 1;
    QTest::addRow("Ctrl+Escape") << "Ctrl+Escape" << 1;
    QTest::addRow("Escape") << "Escape" << 0;
}

void TestDOIImportPanels::managedPanelKeys()
{
    QFETCH(QString, key);
    QFETCH(int, closes);
    int closed = 0;
    // The done callback counts calls, so the test can tell the panel's close apart from the
    // window's own Escape.
    auto *view = new DOIManageView(7, QStringLiteral("Martin2021a"), [&closed] { ++closed; }, {});
    presentAndWait(view);
    QCOMPARE(view->width(), 460);
    QCOMPARE(view->doneButton()->text(), QStringLiteral("Terminé"));
    // The visible text and the spoken name differ: the button shows "Terminé" but is announced as
    // "Fermer".
    QCOMPARE(view->doneButton()->accessibleName(), QStringLiteral("Fermer"));
    QWidget *target = m_manager->window()->focusWidget();
    QVERIFY(target);
    if (key == u"button")
        QTest::mouseClick(view->doneButton(), Qt::LeftButton);
    else if (key == u"Ctrl+Escape")
        QTest::keyClick(target, Qt::Key_Escape, Qt::ControlModifier);
    else
        QTest::keyClick(target, Qt::Key_Escape);
    // The button and Ctrl+Escape each reach the callback once; plain Escape never does.
    QCOMPARE(closed, closes);
    // Escape is the window's own: it closes without the panel's callback.
    QCOMPARE(m_manager->window()->isVisible(), closes == 1);
}

QTEST_MAIN(TestDOIImportPanels)
#include "tst_doiimport_panels.moc"
