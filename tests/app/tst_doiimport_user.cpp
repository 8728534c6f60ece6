// Saving a reference by its DOI as a user does it, from the status menu's DOI item to the
// note, against the stand-in service; its request log then holds exactly the requests the
// user's steps call for, in order.
#include "AppTestSupport.h"
#include "StandinProcess.h"

#include "app/FallbackMenuWindow.h"
#include "service/FormEncoding.h"
#include "windows/ClosableWindow.h"
#include "workflows/doiimport/DOIImportFlowView.h"
#include "workflows/doiimport/DOIImportView.h"
#include "workflows/doiimport/DOIManageView.h"
#include "workflows/doiimport/ManualDOIView.h"
#include "workflows/shared/CheckboxSection.h"
#include "workflows/shared/ManageFieldsView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace veltrane;
using namespace veltrane::test;

namespace {

// Timeout in milliseconds for the steps that wait on the service: the sign-in, the page changes
// and the note save.
constexpr int slow = 15000;

// Looks through every push button under the window and returns the first whose visible text equals
// the title exactly. It returns null when none matches, so the caller's QVERIFY fails rather than
// clicking nothing.
QPushButton *menuButton(FallbackMenuWindow *window, const QString &title)
{
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

// Returns null while the shared import window is absent or hidden, so QTRY_VERIFY(shownFlow())
// keeps polling until it opens. qobject_cast also gives null while the window shows anything other
// than the DOI flow.
DOIImportFlowView *shownFlow()
{
    ClosableWindow *window = ImportWindowManager::shared().window();
    if (!window || !window->isVisible())
        return nullptr;
    return qobject_cast<DOIImportFlowView *>(window->content());
}

// The log line without its session parameter, which differs from run to run.
QString withoutSession(QString line)
{
    // Cutting at session - 1 also drops the one character before the parameter. For example, "POST
    // /x A=1&_vtSC=abc" becomes "POST /x A=1". A result of -1 (absent) or 0 leaves the line whole.
    const qsizetype session = line.indexOf(QStringLiteral("_vtSC="));
    if (session > 0)
        line.truncate(session - 1);
    return line;
}

} // namespace

class TestDOIImportUser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void savesATypedDOIFromTheStatusMenu();

private:
    // Folder the preferences are redirected into for the whole test case; it lives as long as the
    // test object.
    QTemporaryDir m_config;
    // Started once in initTestCase; its request log keeps growing across everything the test does.
    StandinProcess m_standin;
};

void TestDOIImportUser::initTestCase()
{
    isolatePreferences(m_config);
    clearSession();
    QString error;
    QVERIFY2(m_standin.start({}, &error), qPrintable(error));
}

void TestDOIImportUser::cleanup()
{
    // Runs after the test function even when it failed, so no import window stays open.
    ImportWindowManager::shared().closeCurrent();
}

void TestDOIImportUser::savesATypedDOIFromTheStatusMenu()
{
    VeltraService service(m_standin.url(), m_standin.url(), m_standin.url());
    bool signedIn = false;
    // The task is kept but not awaited: the test polls the signedIn flag instead.
    QCoro::Task<> signIn = signInDemo(&service, &signedIn);
    Q_UNUSED(signIn)
    QTRY_VERIFY_WITH_TIMEOUT(signedIn, slow);
    DelegateRig rig(&service);
    // Showing the menu window may already verify the session: counted from here on.
    QSignalSpy verificationsStarted(rig.delegate.get(), &AppDelegate::menuVerificationStarted);
    auto *front = new FallbackStatusFront(rig.delegate.get());
    rig.delegate->setupStatusItem(front);
    // Lets work queued by setupStatusItem run before the menu's buttons are searched.
    QCoreApplication::processEvents();

    // The status menu's DOI item opens the entry.
    QPushButton *item =
        menuButton(front->window(), QStringLiteral("Enregistrer une référence par son DOI"));
    QVERIFY(item);
    item->click();
    QTRY_VERIFY(shownFlow());
    DOIImportFlowView *flow = shownFlow();
    auto *entry = qobject_cast<ManualDOIView *>(flow->page());
    QVERIFY(entry);
    // Keyboard focus only reaches an active window, so activation is awaited before checking which
    // field has focus.
    QVERIFY(QTest::qWaitForWindowActive(flow->window()));
    QTRY_COMPARE(QApplication::focusWidget(), entry->doiField());

    // Typed with spaces and a final full stop, then Return.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" 10.1000/vt.2021.001. "));
    // The request log later expects "10.1000/vt.2021.001", so the leading and trailing spaces and
    // the final full stop must be gone by the time the DOI is sent.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<DOIImportView *>(flow->page()), slow);
    auto *confirmation = qobject_cast<DOIImportView *>(flow->page());
    // std::get throws if the phase is not Confirmation, which fails the test. The group and dovada
    // ids are read here so the request lines can be checked against them later.
    const auto &phase = std::get<DOIImportFlow::Confirmation>(flow->flow().phase());
    const QString groupId = phase.groups.first().id;
    const QString dovadaId = phase.dovadas.first().id;
    confirmation->groupsSection()->checkBoxes().first()->click();
    confirmation->dovadasSection()->checkBoxes().first()->click();
    // Return goes to whatever widget has focus in the flow's window after the two ticks, and
    // confirms the choice.
    QTest::keyClick(flow->window()->focusWidget(), Qt::Key_Return);

    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<DOIManageView *>(flow->page()), slow);
    auto *manage = qobject_cast<DOIManageView *>(flow->page());
    const auto &managed = std::get<DOIImportFlow::Managed>(flow->flow().phase());
    QVERIFY(managed.ident);
    QTest::mouseClick(manage->fields()->copyButton(), Qt::LeftButton);
    // The clipboard must hold the ident in square brackets: an ident "X" gives "[X]".
    QCOMPARE(QGuiApplication::clipboard()->text(), QLatin1Char('[') + *managed.ident + u']');
    QVERIFY(manage->fields()->copiedLabel()->isVisible());
    manage->fields()->noteEditor()->setFocus();
    QTest::keyClicks(manage->fields()->noteEditor(), QStringLiteral("À relire"));
    QTest::mouseClick(manage->fields()->saveNoteButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(manage->fields()->noteSavedLabel()->isVisible(), slow);
    // The order matters: a validation sound on saving, the copy sound, then a validation sound for
    // the note.
    QCOMPARE(rig.sound.played(),
             (QStringList{QStringLiteral("Son_Validation"), QStringLiteral("Son_Copier"),
                          QStringLiteral("Son_Validation")}));

    QStringList log;
    // Everything after the sign-in request.
    const QStringList requests = m_standin.requests();
    qsizetype logStart = 0;
    // The loop keeps overwriting logStart, so the log starts just after the last sign-in request.
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (requests.at(i).startsWith(QStringLiteral("POST /Ajax/Login.php ")))
            logStart = i + 1;
    }
    // Zero means no sign-in line was found, and the counts below would be meaningless.
    QVERIFY(logStart > 0);
    for (const QString &line : requests.mid(logStart))
        log.append(withoutSession(line));
    const QString idRef = QString::number(managed.idRef);
    // The sign-in refreshes the account name once, opening the menu may verify the session
    // (when a verification is due), and the metadata and the two lists are fetched together:
    // these requests may arrive in any order.
    const int verifications = int(verificationsStarted.size());
    // One account-name refresh plus one read per verification. With one verification, sessionReads
    // is 2, so the first 5 lines must be the metadata GET and 4 InfoLogin POSTs.
    const int sessionReads = 1 + verifications;
    QStringList fetches = log.mid(0, 3 + sessionReads);
    // Sorting removes the arrival order. "GET" sorts before "POST", which is why the expected list
    // starts with the GET.
    fetches.sort();
    QStringList expectedFetches{QStringLiteral("GET /works/10.1000/vt.2021.001/transform/"
                                               "application/vnd.citationstyles.csl+json ")};
    for (int i = 0; i < 2 + sessionReads; ++i)
        expectedFetches.append(QStringLiteral("POST /Ajax/InfoLogin.php"));
    QCOMPARE(fetches, expectedFetches);
    // The concurrent 3 + sessionReads lines, then the duplicate check, the save, the group line,
    // the dovada line and the note: 8 + sessionReads in all.
    QCOMPARE(log.size(), 8 + sessionReads);
    // After this the three concurrent lines occupy indices 0 to 2, so the fixed-order requests sit
    // at 3 to 7.
    log.remove(0, sessionReads);
    // The duplicate check sends the trimmed DOI alone, as form-encoded JSON.
    QCOMPARE(log.at(3), QStringLiteral("POST /Ajax/VTReferenceDoublon.php Reference=") +
                            QString::fromLatin1(
                                formEncode(QStringLiteral(R"({"DOI":"10.1000/vt.2021.001"})"))));
    const QString savePrefix = QStringLiteral("POST /Ajax/VTReferenceAjout.php Reference=");
    QVERIFY(log.at(4).startsWith(savePrefix));
    const QJsonObject saved =
        QJsonDocument::fromJson(
            QByteArray::fromPercentEncoding(log.at(4).mid(savePrefix.size()).toUtf8()))
            .object();
    // QJsonObject::keys returns keys sorted, so the list is alphabetical. It requires exactly
    // these fields, no more and no fewer.
    QCOMPARE(saved.keys(), (QStringList{"DOI", "author", "container-title", "id", "issue", "issued",
                                        "page", "title", "type", "volume"}));
    // The reference id comes from the Managed phase and the group id from the Confirmation phase
    // read earlier.
    QCOMPARE(
        log.at(5),
        QStringLiteral("POST /Ajax/VTGroupeLigneAjout.php IdRef=%1&IdGps=%2").arg(idRef, groupId));
    QCOMPARE(
        log.at(6),
        QStringLiteral("POST /Ajax/VTDovadaLigneAjout.php IdRef=%1&IdBi=%2").arg(idRef, dovadaId));
    // The note is expected exactly as typed, form-encoded.
    QCOMPARE(log.at(7),
             QStringLiteral("POST /Ajax/VTReferenceNoteMaj.php IdRef=%1&Note=%2")
                 .arg(idRef, QString::fromLatin1(formEncode(QStringLiteral("À relire")))));
}

QTEST_MAIN(TestDOIImportUser)
#include "tst_doiimport_user.moc"
