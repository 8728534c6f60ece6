// A veltrane: link that arrives while the user saves a file replaces the file panel with the
// DOI panel, and the file run goes on unseen to its last save.
#include "AppTestSupport.h"
#include "StandinProcess.h"

#include "windows/ClosableWindow.h"
#include "workflows/doiimport/DOIImportFlowView.h"
#include "workflows/fileimport/FileImportListPage.h"
#include "workflows/fileimport/FileImportView.h"
#include "workflows/fileimport/ReferenceFileDialog.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

class TestUrlReplacesPanel : public QObject
{
    Q_OBJECT
private slots:
    void importUrlDuringAFileRun();

private:
    QTemporaryDir m_config;
};

void TestUrlReplacesPanel::importUrlDuringAFileRun()
{
    isolatePreferences(m_config);
    StandinProcess standin;
    QString error;
    // Each save waits a little, so the link arrives in the middle of the run.
    QVERIFY2(standin.start({QStringLiteral("--fault"), QStringLiteral("ajout:delay=150")}, &error),
             qPrintable(error));
    VeltraService service(standin.url(), standin.url(), standin.url());
    bool signedIn = false;
    signInDemo(&service, &signedIn);
    QTRY_VERIFY_WITH_TIMEOUT(signedIn, 15000);

    DelegateRig rig(&service);
    rig.delegate->setupStatusItem(nullptr);
    ImportWindowManager &windows = ImportWindowManager::shared();
    rig.delegate->activate(MenuEntry::Role::FileImport);
    QTRY_VERIFY(windows.window() && windows.window()->isVisible());
    QPointer<FileImportView> files = qobject_cast<FileImportView *>(windows.window()->content());
    QVERIFY(files);

    const QString folder = QStringLiteral(VELTRANE_TEST_DATA "/../workflows/fileimport/");
    ReferenceFileDialog::answerNext(QStringList{folder + "three.bib", folder + "two.RIS"});
    files->chooseButton()->click();
    QTRY_COMPARE(files->pages()->currentWidget(), files->listPage());
    files->listPage()->saveButton()->click();
    const QString save = QStringLiteral("POST /Ajax/VTReferenceAjout.php");
    QTRY_COMPARE(standin.requestCount(save), 1);

    rig.delegate->applicationOpenURLs({QStringLiteral("veltrane://import?doi=10.1000/vt.2019.014/pdf")});
    QTRY_VERIFY(files.isNull());
    QVERIFY(qobject_cast<DOIImportFlowView *>(windows.window()->content()));
    QTRY_COMPARE(standin.requestCount(
                     QStringLiteral("GET /works/10.1000/vt.2019.014/transform")),
                 1);

    // The run had its own copy of what it needed: every entry is saved, one after another.
    QTRY_COMPARE_WITH_TIMEOUT(standin.requestCount(save), 5, 20000);
    QTRY_COMPARE(rig.sound.played().count(QStringLiteral("Son_Validation")), 1);
    windows.closeCurrent();
}

QTEST_MAIN(TestUrlReplacesPanel)
#include "tst_url_replaces_panel.moc"
