// Saving references from files as a user does it, against the stand-in service: the status
// menu's file item, two files chosen in the open dialog, one entry unticked, a group ticked,
// Ctrl+Return, and the summary with the saved references and their note fields.
#include "AppTestSupport.h"
#include "StandinProcess.h"

#include "windows/ClosableWindow.h"
#include "workflows/fileimport/FileImport.h"
#include "workflows/fileimport/FileImportDonePage.h"
#include "workflows/fileimport/FileImportListPage.h"
#include "workflows/fileimport/FileImportView.h"
#include "workflows/fileimport/ReferenceFileDialog.h"
#include "workflows/shared/CheckboxSection.h"
#include "workflows/shared/ManageFieldsView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

class TestFileImportJourney : public QObject
{
    Q_OBJECT
private slots:
    void menuItemToSavedReferences();

private:
    // Preferences folder for this test; it is deleted with the test object.
    QTemporaryDir m_config;
};

void TestFileImportJourney::menuItemToSavedReferences()
{
    isolatePreferences(m_config);
    // Local to this function, so the service stops when the test returns.
    StandinProcess standin;
    QString error;
    QVERIFY2(standin.start({}, &error), qPrintable(error));
    VeltraService service(standin.url(), standin.url(), standin.url());
    bool signedIn = false;
    // The returned task is discarded; progress is seen only through signedIn.
    signInDemo(&service, &signedIn);
    QTRY_VERIFY_WITH_TIMEOUT(signedIn, 15000);

    DelegateRig rig(&service);
    ImportWindowManager &windows = ImportWindowManager::shared();
    // Opens the file import directly through the delegate's activate with the FileImport role.
    rig.delegate->activate(MenuEntry::Role::FileImport);
    QTRY_VERIFY(windows.window() && windows.window()->isVisible());
    auto *view = qobject_cast<FileImportView *>(windows.window()->content());
    QVERIFY(view);
    // The window must be active so that keyboard focus and the Ctrl+Return later land in it.
    QVERIFY(QTest::qWaitForWindowActive(windows.window()));

    const QString folder = QStringLiteral(VELTRANE_TEST_DATA "/../workflows/fileimport/");
    // Queues the paths the dialog returns the next time it opens, so clicking the choose button
    // needs no user. Together the two files yield five entries, as the count label then shows.
    ReferenceFileDialog::answerNext(QStringList{folder + "three.bib", folder + "two.RIS"});
    QTest::mouseClick(view->chooseButton(), Qt::LeftButton);
    QTRY_COMPARE(view->pages()->currentWidget(), view->listPage());
    FileImportListPage *list = view->listPage();
    QCOMPARE(list->countLabel()->text(), "5 / 5 sélectionnée(s)");

    // Untick the third entry (the one without a title).
    QListView *rows = list->entryView();
    // Clicks the centre of row 2 (the third, counting from zero) in viewport coordinates, which
    // toggles its tick: 5/5 becomes 4/5.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualRect(rows->model()->index(2, 0)).center());
    QCOMPARE(list->countLabel()->text(), "4 / 5 sélectionnée(s)");

    // The group section fills in after the list appears, so the test waits until it has at least
    // one checkbox.
    QTRY_VERIFY(list->groupSection() && !list->groupSection()->checkBoxes().isEmpty());
    QCheckBox *group = list->groupSection()->checkBoxes().at(0);
    group->click();
    QVERIFY(group->isChecked());

    // The key goes where the keyboard is: the list, clicked last.
    QCOMPARE(QApplication::focusWidget(), rows);
    QTest::keyClick(rows, Qt::Key_Return, Qt::ControlModifier);
    // Checked at once, without waiting: the key press must have started the save already.
    QVERIFY(view->model().running());
    // A longer timeout, because four references and their group lines are saved before the summary
    // shows.
    QTRY_COMPARE_WITH_TIMEOUT(view->pages()->currentWidget(), view->donePage(), 20000);
    FileImportDonePage *done = view->donePage();
    QCOMPARE(done->statusLabels().size(), 1);
    QCOMPARE(done->statusLabels().at(0)->text(), "4 références enregistrées");
    // One ManageFieldsView per saved reference, so four.
    const QList<ManageFieldsView *> fields = done->findChildren<ManageFieldsView *>();
    QCOMPARE(fields.size(), 4);
    for (ManageFieldsView *field : fields) {
        // isVisibleTo checks visibility relative to the page, whatever part of it is scrolled into
        // view.
        QVERIFY(field->noteEditor()->isVisibleTo(done));
        QVERIFY(field->copyButton() && field->copyButton()->text().startsWith(u'['));
    }
    // The whole batch plays a single validation sound.
    QCOMPARE(rig.sound.played(), QStringList{"Son_Validation"});
    QCOMPARE(standin.requestCount("POST /Ajax/VTReferenceAjout.php"), 4);
    const QStringList groupLines = standin.requests().filter("POST /Ajax/VTGroupeLigneAjout.php");
    QCOMPARE(groupLines.size(), 4);
    // Every group line carries the id of the one group ticked, read back from the model.
    for (const QString &line : groupLines)
        QVERIFY2(line.contains("IdGps=" + view->model().groups().at(0).id), qPrintable(line));
    // The unticked entry was never sent.
    for (const QString &line : standin.requests().filter("POST /Ajax/VTReferenceAjout.php"))
        QVERIFY(!line.contains("vt-file-3"));

    // There is no cleanup slot, so the window is closed here. A failing check above returns before
    // this line.
    windows.closeCurrent();
}

QTEST_MAIN(TestFileImportJourney)
#include "tst_fileimport_journey.moc"
