// The DOI import workflow in its window, against the stand-in service: every phase from the
// typed DOI to the saved reference, the duplicate warnings, refused and failed saves, failed
// fetches, and tasks whose phase has gone (cancelled, or the window closed while they wait).
#include "DOIImportTestSupport.h"
#include "StandinProcess.h"
#include "WindowsTestSupport.h"

#include "platform/RecordingSoundCue.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "workflows/doiimport/DOIImportFlowView.h"
#include "workflows/doiimport/DOIImportView.h"
#include "workflows/doiimport/DOIManageView.h"
#include "workflows/doiimport/ManualDOIView.h"
#include "workflows/shared/CheckboxSection.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace veltrane;
using Flow = DOIImportFlow;

namespace {

// The demo account does not hold this DOI, so its confirmation is not marked as a duplicate,
// unlike demoSavedDoi.
const QString newDoi = QStringLiteral("10.1000/vt.2021.001");
// The Standin process answers 404 for this DOI, which gives the "Erreur HTTP 404" failure rows.
const QString unknownDoi = QStringLiteral("10.1000/nulle.part");
// The timeout in milliseconds for every wait on network replies, here 15 seconds.
constexpr int slow = 15000;

// Returns the first push button whose visible text matches exactly, or null. Tests use the null
// result to check that a button is absent.
QPushButton *buttonNamed(QWidget *page, const QString &text)
{
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// True while the flow's phase variant holds type P.
template <typename P> bool isIn(const DOIImportFlowView *view)
{
    return std::holds_alternative<P>(view->flow().phase());
}

// A stand-in with its faults and a client signed in to its demo account.
struct Standin
{
    // Each Standin starts its own process. Tests that need faults build a local Standin so that
    // the shared one stays without faults.
    std::unique_ptr<test::StandinProcess> process = std::make_unique<test::StandinProcess>();
    std::unique_ptr<VeltraService> service;

    // False when the process cannot start (the reason is printed) or when the demo sign-in fails.
    // All three service URLs point at the same process.
    bool start(const QStringList &faults = {})
    {
        QString error;
        if (!process->start(faults, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        service = test::serviceAt(process->url());
        return test::signInAsDemo(*service);
    }
    // The bodies posted to this script, in logged order, with the session parameter removed.
    QStringList sent(const QString &script) const
    {
        return test::requestsTo(process->requests(), script);
    }
};

// Each fault becomes a "--fault" argument pair, so {"dovada:drop"} gives ["--fault",
// "dovada:drop"].
QStringList faults(std::initializer_list<const char *> list)
{
    QStringList arguments;
    for (const char *fault : list)
        arguments << QStringLiteral("--fault") << QString::fromUtf8(fault);
    return arguments;
}

} // namespace

// m_manager is rebuilt in init and destroyed in cleanup, so every test gets a fresh window.
// m_standin is started once and is used directly only by transitions.
class TestDOIImportFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void transitions_data();
    void transitions();
    void savesThroughEveryPhase();
    void duplicateWarnsThenRefusesTheSave();
    void refusedSave_data();
    void refusedSave();
    void failedFetch_data();
    void failedFetch();
    void failingDovadagraphyLineIsIgnored();
    void cancelDuringHeldFetch();
    void windowClosedWhileWaiting_data();
    void windowClosedWhileWaiting();

private:
    DOIImportFlowView *present(VeltraService *service, std::optional<QString> doi = {});
    // Waits for the confirmation, ticks the boxes at these indexes and saves with Return.
    bool confirm(DOIImportFlowView *view, QList<int> dovadas, QList<int> groups);

    std::unique_ptr<ImportWindowManager> m_manager;
    RecordingSoundCue m_sound;
    // Counts calls to the close action handed to the view. Hiding or deleting the window by other
    // means does not change it.
    int m_closes = 0;
    Standin m_standin;
};

void TestDOIImportFlow::initTestCase()
{
    test::isolatePreferences();
    QVERIFY(m_standin.start());
}

void TestDOIImportFlow::init()
{
    m_manager = std::make_unique<ImportWindowManager>();
    // Cleared before each test so that assertions on played sounds and closes see only this test's
    // events.
    m_sound.clear();
    m_closes = 0;
}

void TestDOIImportFlow::cleanup()
{
    m_manager.reset();
}

DOIImportFlowView *TestDOIImportFlow::present(VeltraService *service, std::optional<QString> doi)
{
    // Wraps the manager's close action so that each call is counted and then forwarded. The action
    // is captured when the view is presented.
    auto close = [this, action = m_manager->closeAction()] {
        ++m_closes;
        action();
    };
    // When a DOI is given, the flow starts from it, and the tests go straight to waiting for
    // Confirmation without typing.
    auto *view = new DOIImportFlowView({service, &m_sound, nullptr}, close, std::move(doi));
    m_manager->present(view);
    // Later key clicks need focus inside the window. A failure here only warns, and the focus
    // check in confirm then fails instead.
    if (!QTest::qWaitForWindowActive(m_manager->window()))
        qWarning("the DOI import window did not become active");
    return view;
}

bool TestDOIImportFlow::confirm(DOIImportFlowView *view, QList<int> dovadas, QList<int> groups)
{
    // Returns false when Confirmation does not arrive in time. The indexes are clicked in list
    // order, so each click toggles one box.
    if (!QTest::qWaitFor([view] { return isIn<Flow::Confirmation>(view); }, slow))
        return false;
    auto *page = qobject_cast<DOIImportView *>(view->page());
    for (int index : dovadas)
        page->dovadasSection()->checkBoxes().at(index)->click();
    for (int index : groups)
        page->groupsSection()->checkBoxes().at(index)->click();
    // Return where the keyboard is: the window runs the panel's default action.
    QWidget *focused = m_manager->window()->focusWidget();
    // Return sent outside the confirmation page would not trigger its default save, so a focus
    // elsewhere counts as failure.
    if (!focused || !page->isAncestorOf(focused))
        return false;
    QTest::keyClick(focused, Qt::Key_Return);
    return true;
}

// Each row builds a Flow already in "from", applies one action, and expects the "to" phase,
// compared by value, plus the number of close-action calls.
void TestDOIImportFlow::transitions_data()
{
    QTest::addColumn<Flow::Phase>("from");
    QTest::addColumn<QString>("action");
    QTest::addColumn<Flow::Phase>("to");
    QTest::addColumn<int>("closes");
    const Flow::Confirmation confirmation{newDoi, QJsonObject{{"title", "T"}}, {}, {}, true};
    const Flow::Failed withRetry{QStringLiteral("Erreur HTTP 500"), newDoi};
    // With no retry DOI, retry has nothing to fetch again, so this phase is left unchanged.
    const Flow::Failed withoutRetry{Flow::duplicateText(), std::nullopt};
    const Flow::Managed managed{42, QStringLiteral("Martin2021a")};

    QTest::addRow("entry, a DOI") << Flow::Phase(Flow::Entry{}) << "enter"
                                  << Flow::Phase(Flow::Loading{newDoi}) << 0;
    // Entering an empty text calls the close action once and leaves the flow on Entry.
    QTest::addRow("entry, the empty text")
        << Flow::Phase(Flow::Entry{}) << "enter empty" << Flow::Phase(Flow::Entry{}) << 1;
    QTest::addRow("loading, Annuler") << Flow::Phase(Flow::Loading{newDoi}) << "cancel loading"
                                      << Flow::Phase(Flow::Entry{}) << 0;
    // Save moves the confirmation's DOI and CSL into Importing together with the chosen group and
    // dovadagraphy ids.
    QTest::addRow("confirmation, save")
        << Flow::Phase(confirmation) << "save"
        << Flow::Phase(Flow::Importing{
               newDoi, confirmation.csl, {QStringLiteral("g1")}, {QStringLiteral("d1")}})
        << 0;
    QTest::addRow("confirmation, Annuler")
        << Flow::Phase(confirmation) << "close" << Flow::Phase(confirmation) << 1;
    QTest::addRow("failed, Réessayer")
        << Flow::Phase(withRetry) << "retry" << Flow::Phase(Flow::Loading{newDoi}) << 0;
    QTest::addRow("failed without retry, Réessayer")
        << Flow::Phase(withoutRetry) << "retry" << Flow::Phase(withoutRetry) << 0;
    QTest::addRow("failed, Fermer")
        << Flow::Phase(withRetry) << "close" << Flow::Phase(withRetry) << 1;
    QTest::addRow("managed, Terminé")
        << Flow::Phase(managed) << "close" << Flow::Phase(managed) << 1;
    // Actions that belong to another phase change nothing.
    QTest::addRow("entry, save") << Flow::Phase(Flow::Entry{}) << "save"
                                 << Flow::Phase(Flow::Entry{}) << 0;
    QTest::addRow("managed, a DOI") << Flow::Phase(managed) << "enter" << Flow::Phase(managed) << 0;
    QTest::addRow("confirmation, Annuler of the loading")
        << Flow::Phase(confirmation) << "cancel loading" << Flow::Phase(confirmation) << 0;
}

void TestDOIImportFlow::transitions()
{
    QFETCH(Flow::Phase, from);
    QFETCH(QString, action);
    QFETCH(Flow::Phase, to);
    QFETCH(int, closes);
    int closed = 0;
    // The Flow gets the shared signed-in service. The phase is checked right after the call,
    // before any reply could arrive.
    Flow flow(
        {m_standin.service.get(), &m_sound, nullptr}, [&closed] { ++closed; }, from);
    // Any action not listed here falls through to close.
    if (action == u"enter")
        flow.enterDOI(newDoi);
    else if (action == u"enter empty")
        flow.enterDOI(QString());
    else if (action == u"cancel loading")
        flow.cancelLoading();
    else if (action == u"save")
        flow.save({QStringLiteral("g1")}, {QStringLiteral("d1")});
    else if (action == u"retry")
        flow.retry();
    else
        flow.close();
    QVERIFY(flow.phase() == to);
    QCOMPARE(closed, closes);
}

void TestDOIImportFlow::savesThroughEveryPhase()
{
    Standin standin;
    QVERIFY(standin.start());
    DOIImportFlowView *view = present(standin.service.get());
    auto *entry = qobject_cast<ManualDOIView *>(view->page());
    QVERIFY(entry);
    // The entry page is 320 wide and the loading page 460, so the width changes with the phase.
    QCOMPARE(view->page()->width(), 320);
    // Spaces and a trailing ". " are typed around the DOI. Loading{newDoi} then shows that the
    // flow trims them before fetching.
    QTest::keyClicks(entry->doiField(), QStringLiteral(" ") + newDoi + QStringLiteral(". "));
    QTest::keyClick(entry->doiField(), Qt::Key_Return);
    QVERIFY(view->flow().phase() == Flow::Phase(Flow::Loading{newDoi}));
    QCOMPARE(view->page()->width(), 460);

    QVERIFY(QTest::qWaitFor([view] { return isIn<Flow::Confirmation>(view); }, slow));
    const auto &confirmation = std::get<Flow::Confirmation>(view->flow().phase());
    QVERIFY(!confirmation.isDuplicate);
    QVERIFY(m_sound.played().isEmpty());
    // The demo account offers three groups and two dovadagraphies.
    QCOMPARE(confirmation.groups.size(), 3);
    QCOMPARE(confirmation.dovadas.size(), 2);
    auto *page = qobject_cast<DOIImportView *>(view->page());
    QVERIFY(page);
    QVERIFY(!page->duplicateWarning());
    QCOMPARE(page->rowWidgets().first()->accessibleName(),
             QStringLiteral("Titre : Annoter les corpus oraux : méthodes et outils"));
    QCOMPARE(page->rowWidgets().at(1)->accessibleName(),
             QStringLiteral("Auteurs : Martin, Camille ; Dubois, Léa"));
    QCOMPARE(page->rowWidgets().last()->accessibleName(), QStringLiteral("DOI : ") + newDoi);

    // The second dovadagraphy and the first group, then Return saves.
    const QString dovadaId = confirmation.dovadas.at(1).id;
    const QString groupId = confirmation.groups.at(0).id;
    QVERIFY(confirm(view, {1}, {0}));
    // The phase is already Importing right after Return, before the save reply.
    QVERIFY(isIn<Flow::Importing>(view));
    QVERIFY(QTest::qWaitFor([view] { return isIn<Flow::Managed>(view); }, slow));
    QCOMPARE(m_sound.played(), QStringList{QStringLiteral("Son_Validation")});
    const auto &managed = std::get<Flow::Managed>(view->flow().phase());
    QVERIFY(managed.ident && !managed.ident->isEmpty());
    auto *manage = qobject_cast<DOIManageView *>(view->page());
    QVERIFY(manage);
    QCOMPARE(manage->doneButton()->accessibleName(), QStringLiteral("Fermer"));

    // Exactly one save is posted. Its body is "Reference=" (10 characters, skipped by mid(10))
    // followed by the percent-encoded CSL JSON.
    const QStringList saves = standin.sent(QStringLiteral("VTReferenceAjout.php"));
    QCOMPARE(saves.size(), 1);
    QVERIFY(saves.first().startsWith(QStringLiteral("Reference=")));
    const QJsonObject sentItem =
        QJsonDocument::fromJson(QByteArray::fromPercentEncoding(saves.first().mid(10).toUtf8()))
            .object();
    QCOMPARE(sentItem.value(u"type").toString(), QStringLiteral("article-journal"));
    QCOMPARE(sentItem.value(u"id").toString(), newDoi);
    QVERIFY(!sentItem.contains(u"publisher"));
    // The group and dovadagraphy lines use the idRef from the Managed phase together with the ids
    // ticked above.
    QCOMPARE(standin.sent(QStringLiteral("VTGroupeLigneAjout.php")),
             QStringList{QStringLiteral("IdRef=%1&IdGps=%2").arg(managed.idRef).arg(groupId)});
    QCOMPARE(standin.sent(QStringLiteral("VTDovadaLigneAjout.php")),
             QStringList{QStringLiteral("IdRef=%1&IdBi=%2").arg(managed.idRef).arg(dovadaId)});

    // Terminé closes the window through the close action.
    QTest::mouseClick(manage->doneButton(), Qt::LeftButton);
    // Terminé, whose accessible name is "Fermer", calls the close action once and hides the
    // window.
    QCOMPARE(m_closes, 1);
    QVERIFY(!m_manager->window()->isVisible());
}

void TestDOIImportFlow::duplicateWarnsThenRefusesTheSave()
{
    Standin standin;
    QVERIFY(standin.start());
    DOIImportFlowView *view = present(standin.service.get(), test::demoSavedDoi);
    // Arriving on a duplicate plays the error sound once, before any save is attempted.
    QVERIFY(QTest::qWaitFor([view] { return isIn<Flow::Confirmation>(view); }, slow));
    QVERIFY(std::get<Flow::Confirmation>(view->flow().phase()).isDuplicate);
    QCOMPARE(m_sound.played(), QStringList{QStringLiteral("Son_Erreur")});
    auto *page = qobject_cast<DOIImportView *>(view->page());
    QVERIFY(page->duplicateWarning());
    QCOMPARE(page->duplicateWarning()->text(),
             QStringLiteral("Cette référence est déjà présente dans votre dovadathèque."));
    QCOMPARE(
        page->duplicateWarning()->accessibleName(),
        QStringLiteral("Attention, cette référence est déjà présente dans votre dovadathèque"));

    // Saving is still possible; the service refuses it as a duplicate.
    QVERIFY(page->saveButton()->isEnabled());
    // Ctrl+Return on the page saves even while the warning is shown.
    QTest::keyClick(page, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(QTest::qWaitFor([view] { return isIn<Flow::Failed>(view); }, slow));
    // A duplicate refusal has no retry DOI and plays the error sound a second time.
    QVERIFY(view->flow().phase() == Flow::Phase(Flow::Failed{Flow::duplicateText(), std::nullopt}));
    QCOMPARE(m_sound.played(),
             (QStringList{QStringLiteral("Son_Erreur"), QStringLiteral("Son_Erreur")}));
    QVERIFY(!buttonNamed(view->page(), QStringLiteral("Réessayer")));
    QVERIFY(buttonNamed(view->page(), QStringLiteral("Fermer")));
    QCOMPARE(view->page()->findChild<QLabel *>(QStringLiteral("failureMessage"))->accessibleName(),
             QStringLiteral("Erreur : ") + Flow::duplicateText());
}

void TestDOIImportFlow::refusedSave_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("message");
    // These faults replace the reply to the save request. An empty MSG, or a success reply with
    // only an "ID", falls back to the generic text.
    QTest::addRow("refused with a message")
        << faults({R"(ajout:body={"OK":false,"MSG":"Quota <b>atteint</b>"})"})
        << QStringLiteral("Quota <b>atteint</b>");
    QTest::addRow("refused without a message") << faults({R"(ajout:body={"OK":false,"MSG":""})"})
                                               << QStringLiteral("Échec de l'enregistrement");
    QTest::addRow("success without an identifier")
        << faults({R"(ajout:body={"OK":true,"ID":"12"})"})
        << QStringLiteral("Échec de l'enregistrement");
    QTest::addRow("server error") << faults({"ajout:status=500"})
                                  << QStringLiteral("Erreur HTTP 500");
}

void TestDOIImportFlow::refusedSave()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, message);
    Standin standin;
    QVERIFY(standin.start(faults));
    DOIImportFlowView *view = present(standin.service.get(), newDoi);
    QVERIFY(confirm(view, {0}, {}));
    QVERIFY(QTest::qWaitFor([view] { return isIn<Flow::Failed>(view); }, slow));
    // A refused save keeps newDoi for retry and, unlike the duplicate case, plays no sound.
    QVERIFY(view->flow().phase() == Flow::Phase(Flow::Failed{message, newDoi}));
    QVERIFY(m_sound.played().isEmpty());
    // The service's text is shown as it came, never as markup.
    auto *shown = view->page()->findChild<QLabel *>(QStringLiteral("failureMessage"));
    QCOMPARE(shown->text(), message);
    QCOMPARE(shown->textFormat(), Qt::PlainText);
    // After a failed save, no dovadagraphy line is posted.
    QVERIFY(standin.sent(QStringLiteral("VTDovadaLigneAjout.php")).isEmpty());

    // The retry fetches the DOI again from the start and passes through the confirmation.
    QPushButton *retry = buttonNamed(view->page(), QStringLiteral("Réessayer"));
    QVERIFY(retry);
    QCOMPARE(retry->accessibleName(), QStringLiteral("Réessayer l'enregistrement"));
    // Retry goes back through Loading, so one more duplicate check is expected than before the
    // click.
    const qsizetype duplicateChecks = standin.sent(QStringLiteral("VTReferenceDoublon.php")).size();
    QTest::mouseClick(retry, Qt::LeftButton);
    QVERIFY(view->flow().phase() == Flow::Phase(Flow::Loading{newDoi}));
    QVERIFY(QTest::qWaitFor([view] { return isIn<Flow::Confirmation>(view); }, slow));
    QCOMPARE(standin.sent(QStringLiteral("VTReferenceDoublon.php")).size(), duplicateChecks + 1);
}

void TestDOIImportFlow::failedFetch_data()
{
    QTest::addColumn<QString>("doi");
    QTest::addColumn<QStringList>("faults");
    // For an empty message, the check is only that the text is present and is not an HTTP status
    // text.
    QTest::addColumn<QString>("message"); // empty: the network library's own text
    QTest::addRow("unknown DOI") << unknownDoi << QStringList()
                                 << QStringLiteral("Erreur HTTP 404");
    // The CSL's failure comes first even when the lists fail too.
    QTest::addRow("CSL and lists fail")
        << unknownDoi << faults({"infologin:drop"}) << QStringLiteral("Erreur HTTP 404");
    QTest::addRow("lists fail") << newDoi << faults({"infologin:drop"}) << QString();
    // The CSL's failure shows without waiting for lists that are slow to come.
    QTest::addRow("CSL fails, lists held")
        << unknownDoi << faults({"infologin:delay=60000"}) << QStringLiteral("Erreur HTTP 404");
}

void TestDOIImportFlow::failedFetch()
{
    QFETCH(QString, doi);
    QFETCH(QStringList, faults);
    QFETCH(QString, message);
    Standin standin;
    QVERIFY(standin.start(faults));
    DOIImportFlowView *view = present(standin.service.get(), doi);
    QVERIFY(QTest::qWaitFor([view] { return isIn<Flow::Failed>(view); }, slow));
    const auto &failed = std::get<Flow::Failed>(view->flow().phase());
    if (message.isEmpty())
        QVERIFY2(!failed.message.isEmpty() && !failed.message.startsWith(u"Erreur HTTP"),
                 qPrintable(failed.message));
    else
        QCOMPARE(failed.message, message);
    // In every row, retry keeps the DOI that failed to fetch.
    QCOMPARE(failed.retryDoi, std::optional<QString>(doi));
    // No duplicate check after a failed fetch, and no sound.
    QVERIFY(standin.sent(QStringLiteral("VTReferenceDoublon.php")).isEmpty());
    QVERIFY(m_sound.played().isEmpty());
    QVERIFY(buttonNamed(view->page(), QStringLiteral("Réessayer")));

    // Fermer, or its Ctrl+Escape, closes through the close action.
    QTest::keyClick(view->page(), Qt::Key_Escape, Qt::ControlModifier);
    QCOMPARE(m_closes, 1);
}

void TestDOIImportFlow::failingDovadagraphyLineIsIgnored()
{
    Standin standin;
    // The dovadagraphy line requests are dropped, yet the flow still reaches Managed and plays the
    // success sound.
    QVERIFY(standin.start(faults({"dovada:drop"})));
    DOIImportFlowView *view = present(standin.service.get(), newDoi);
    QVERIFY(confirm(view, {0, 1}, {}));
    QVERIFY(QTest::qWaitFor([view] { return isIn<Flow::Managed>(view); }, slow));
    QCOMPARE(m_sound.played(), QStringList{QStringLiteral("Son_Validation")});
    // Both additions were tried, one after the other.
    const QStringList lines = standin.sent(QStringLiteral("VTDovadaLigneAjout.php"));
    // Two ticked dovadagraphies give two separate posts with different bodies.
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.at(0) != lines.at(1));
}

void TestDOIImportFlow::cancelDuringHeldFetch()
{
    Standin standin;
    // The CrossRef reply is held for 1200 ms. The test waits until the request has arrived, so the
    // cancel happens while the request is in flight.
    QVERIFY(standin.start(faults({"crossref:delay=1200"})));
    DOIImportFlowView *view = present(standin.service.get());
    auto *entry = qobject_cast<ManualDOIView *>(view->page());
    QTest::keyClicks(entry->doiField(), newDoi);
    QTest::keyClick(entry->doiField(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(isIn<Flow::Loading>(view));
    QTRY_COMPARE_WITH_TIMEOUT(standin.process->requestCount(QStringLiteral("GET /works/")), 1,
                              slow);
    QPushButton *cancel = buttonNamed(view->page(), QStringLiteral("Annuler"));
    QCOMPARE(cancel->accessibleName(), QStringLiteral("Annuler la récupération"));
    // Ctrl+Escape on the loading page cancels back to Entry and keeps the window open.
    QTest::keyClick(view->page(), Qt::Key_Escape, Qt::ControlModifier);
    QVERIFY(isIn<Flow::Entry>(view));
    QVERIFY(m_manager->window()->isVisible());

    // A request sent after the held one comes back after it: by then the cancelled fetch has
    // had its reply.
    QSignalSpy phases(&view->flow(), &Flow::phaseChanged);
    // This later fetch completes only after the held reply, and processEvents lets the cancelled
    // task resume. No phase change, duplicate check or sound must follow.
    QVERIFY(!test::run(standin.service->fetchCSL(newDoi)).error);
    QCoreApplication::processEvents();
    QVERIFY(isIn<Flow::Entry>(view));
    QCOMPARE(phases.size(), 0);
    QVERIFY(standin.sent(QStringLiteral("VTReferenceDoublon.php")).isEmpty());
    QVERIFY(m_sound.played().isEmpty());
}

void TestDOIImportFlow::windowClosedWhileWaiting_data()
{
    QTest::addColumn<QString>("during");
    QTest::addColumn<QString>("how");
    // Four rows: a held fetch or a held save, with the window hidden by Escape or deleted.
    for (const char *during : {"fetch", "save"}) {
        for (const char *how : {"Escape", "destroyed"})
            QTest::addRow("%s, %s", during, how)
                << QString::fromLatin1(during) << QString::fromLatin1(how);
    }
}

void TestDOIImportFlow::windowClosedWhileWaiting()
{
    QFETCH(QString, during);
    QFETCH(QString, how);
    const bool duringSave = during == u"save";
    Standin standin;
    // Only the request being waited on is delayed, by 800 ms.
    QVERIFY(standin.start(faults({duringSave ? "ajout:delay=800" : "crossref:delay=800"})));
    // QPointer turns into null when the window's deletion takes the view with it, instead of
    // dangling.
    QPointer<DOIImportFlowView> view = present(standin.service.get(), newDoi);
    QPointer<ClosableWindow> window = m_manager->window();
    if (duringSave) {
        QVERIFY(confirm(view, {0}, {}));
        QTRY_COMPARE_WITH_TIMEOUT(standin.sent(QStringLiteral("VTReferenceAjout.php")).size(), 1,
                                  slow);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(standin.process->requestCount(QStringLiteral("GET /works/")), 1,
                                  slow);
    }
    // The phase is copied so that it can be compared after the held reply has been handled.
    const Flow::Phase before = view->flow().phase();

    if (how == u"Escape") {
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    } else {
        delete window.data();
        QVERIFY(view.isNull());
    }
    QCOMPARE(m_closes, 0); // Escape is the window's, not the panel's close action

    if (duringSave) {
        // The save already sent completes unseen, dovadagraphy line included.
        QTRY_COMPARE_WITH_TIMEOUT(standin.sent(QStringLiteral("VTDovadaLigneAjout.php")).size(), 1,
                                  slow);
    } else {
        // Completing a later fetch means the held reply has come back. The gone phase must not go
        // on to a duplicate check.
        QVERIFY(!test::run(standin.service->fetchCSL(newDoi)).error);
        QVERIFY(standin.sent(QStringLiteral("VTReferenceDoublon.php")).isEmpty());
    }
    QCoreApplication::processEvents();
    // Only in the Escape rows does the view survive, and its phase must then be unchanged.
    if (view)
        QVERIFY(view->flow().phase() == before);
    QVERIFY(m_sound.played().isEmpty());
}

QTEST_MAIN(TestDOIImportFlow)
#include "tst_doiimport_flow.moc"
