// The file import run against the stand-in service: outcomes scripted per save, the counts,
// the saved and the unsaved references, the cues and their order, the requests strictly one
// after another, and the second run over the failures.
#include "StandinProcess.h"
#include "TestSupport.h"

#include "platform/RecordingAnnouncer.h"
#include "platform/RecordingSoundCue.h"
#include "service/VeltraService.h"
#include "workflows/fileimport/FileImport.h"

#include <QJsonArray>
#include <QtTest>

#include <memory>

using namespace veltrane;

namespace {

// Drives the file import model against a local service process started with scripted faults and
// checks what a run leaves behind: the phases it passes through, the saved and unsaved references,
// the sound cues, the single announcement and the order of the saving requests. Each slot builds
// its own Rig, whose start launches the process with its fault specs, signs in and loads the
// lists, and whose run appends entries and waits for the import. item and refusal build the inputs
// and fault specs, and phases flattens the recorded phase variants into strings so one comparison
// checks the whole sequence.
const QString ajout = QStringLiteral("POST /Ajax/VTReferenceAjout.php");
const QString dovada = QStringLiteral("POST /Ajax/VTDovadaLigneAjout.php");
const QString groupe = QStringLiteral("POST /Ajax/VTGroupeLigneAjout.php");
// The tests treat this DOI as one the demo account already holds, so every item carrying it ends
// up as a duplicate with the reason "Doublon" rather than as a save.
const QString demoSavedDoi = QStringLiteral("10.1000/vt.2018.042");

// With an empty doi the id comes from newItemId and no DOI key is set, so the service cannot match
// it as a duplicate; the title is inserted only when non-null, so passing QString() yields an
// untitled item, while an empty but non-null title would still be inserted.
CslItem item(const QString &doi, const QString &title)
{
    CslItem out{{"type", "article-journal"}, {"id", doi.isEmpty() ? newItemId() : doi}};
    if (!doi.isEmpty())
        out.insert("DOI", doi);
    if (!title.isNull())
        out.insert("title", title);
    return out;
}

// The service refuses the run's `ordinal`-th save with this message.
QString refusal(int ordinal, const QString &message)
{
    // For example, refusal(1, "Référence refusée.") gives
    // ajout#1:body={"OK":false,"MSG":"Référence refusée."}, passed as one --fault spec; the
    // message is spliced in as is, so it must not contain a double quote.
    return QStringLiteral("ajout#%1:body={\"OK\":false,\"MSG\":\"").arg(ordinal) + message +
           "\"}";
}

// The stand-in with its faults, a client signed in to the demo account, and the panel's model.
struct Rig
{
    test::StandinProcess standin;
    // Created only in start, once the process's URL is known.
    std::unique_ptr<VeltraService> service;
    RecordingSoundCue sound;
    RecordingAnnouncer announcer;
    // Declared after the client and the recorders it is handed pointers to, so it is destroyed
    // before them and never outlives them.
    std::unique_ptr<FileImport> model;

    // Returns false when the process fails to start (its error is printed) or the sign-in fails,
    // and tests wrap it in QVERIFY; the lists are loaded before returning because tests read
    // dovadas() and groups() right after it.
    bool start(const QStringList &faults)
    {
        QStringList arguments;
        // Each spec becomes its own pair of arguments, e.g. {"ajout:drop"} turns into --fault
        // ajout:drop.
        for (const QString &fault : faults)
            arguments << "--fault" << fault;
        QString error;
        if (!standin.start(arguments, &error)) {
            qWarning() << error;
            return false;
        }
        // The one process serves all three endpoints the client takes.
        service = std::make_unique<VeltraService>(standin.url(), standin.url(), standin.url());
        if (test::run(service->login("demo@veltrane.test", "veltrane")).error)
            return false;
        model = std::make_unique<FileImport>(PanelServices{service.get(), &sound, &announcer});
        test::run(model->loadLists());
        return true;
    }

    // The script of each request sent since the sign-in and the list loads, in order.
    QStringList savingRequests() const
    {
        QStringList out;
        for (const QString &line : standin.requests()) {
            // section(u'/', 2) keeps the script name: "POST /Ajax/VTReferenceAjout.php" splits
            // into "POST ", "Ajax" and "VTReferenceAjout.php"; lines matching none of the three
            // routes, such as the sign-in and the list loads, are left out.
            for (const QString &route : {ajout, dovada, groupe})
                if (line.startsWith(route))
                    out << route.section(u'/', 2);
        }
        return out;
    }

    void run(const QList<CslItem> &items)
    {
        // Appends after any entries already listed and waits for the whole import, so the checks
        // that follow see the final phase.
        model->entries().append(makeEntries(items));
        test::run(model->runImport());
    }
};

// An Importing phase becomes "done/total", e.g. "2/4", and a Done phase becomes "done imported
// duplicates failed", e.g. "done 2 1 1"; any other alternative is written as "other" so it still
// shows up in the comparison instead of vanishing.
QStringList phases(const QList<FileImport::Phase> &seen)
{
    QStringList out;
    for (const FileImport::Phase &phase : seen) {
        if (const auto *importing = std::get_if<FileImport::Importing>(&phase))
            out << QStringLiteral("%1/%2").arg(importing->done).arg(importing->total);
        else if (const auto *done = std::get_if<FileImport::Done>(&phase))
            out << QStringLiteral("done %1 %2 %3")
                       .arg(done->imported)
                       .arg(done->duplicates)
                       .arg(done->failed);
        else
            out << QStringLiteral("other");
    }
    return out;
}

} // namespace

class TestFileImportRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mixedOutcomes();
    void everySaveFails_data();
    void everySaveFails();
    void threeDuplicates();
    void untitledAndSavedWithoutIdentifier();
    void dovadagraphiesOneAfterAnother();
    void runAgainOverTheFailures();
    void nothingTickedStartsNothing();
};

// Runs once before every slot: the store is isolated and French is loaded, because each expected
// text and reason below is French.
void TestFileImportRun::initTestCase()
{
    test::isolateStore();
    test::loadFrench();
}

// One refused save, two plain saves and one duplicate, with every phase change recorded through
// the signal.
void TestFileImportRun::mixedOutcomes()
{
    Rig rig;
    QVERIFY(rig.start({refusal(1, "Référence refusée.")}));
    QList<FileImport::Phase> seen;
    connect(rig.model.get(), &FileImport::phaseChanged, this,
            [&] { seen.append(rig.model->phase()); });
    // The refused one goes first: the fault names the route's first save.
    rig.run({item("10.5555/vt-run-4", "Refusée"), item("10.5555/vt-run-1", "Première"),
             item(demoSavedDoi, "Déjà là"), item("10.5555/vt-run-2", "Deuxième")});

    // Four items give 0/4 up to 4/4 and then 2 imported, 1 duplicate, 1 failed; the duplicate
    // advances the progress but is not counted as a failure.
    QCOMPARE(phases(seen), (QStringList{"0/4", "1/4", "2/4", "3/4", "4/4", "done 2 1 1"}));
    // Going by everySaveFails and threeDuplicates, the error cue here answers the duplicate: a run
    // with only failures plays no cue, one with only duplicates plays Son_Erreur.
    QCOMPARE(rig.sound.played(), (QStringList{"Son_Erreur", "Son_Validation"}));
    const QList<ImportedRef> &saved = rig.model->importedRefs();
    QCOMPARE(saved.size(), 2);
    // importedRefs keeps run order and leaves out both the refused and the duplicate item.
    QCOMPARE(saved.at(0).title, "Première");
    QCOMPARE(saved.at(1).title, "Deuxième");
    // Each saved reference carries a non-empty identifier and its own id.
    QVERIFY(saved.at(0).ident && !saved.at(0).ident->isEmpty());
    QVERIFY(saved.at(0).id != saved.at(1).id);

    const QList<FileImport::NotSaved> &notSaved = rig.model->notSaved();
    QCOMPARE(notSaved.size(), 2);
    // notSaved also keeps run order and mixes failures with duplicates, told apart by the
    // duplicate flag; a refusal's reason is the service's own MSG text.
    QCOMPARE(notSaved.at(0).title, "Refusée");
    QCOMPARE(notSaved.at(0).reason, "Référence refusée.");
    QVERIFY(!notSaved.at(0).duplicate);
    QCOMPARE(notSaved.at(1).title, "Déjà là");
    QCOMPARE(notSaved.at(1).reason, "Doublon");
    QVERIFY(notSaved.at(1).duplicate);
    // Only the refused entry can be retried; the duplicate is excluded.
    QCOMPARE(rig.model->retryableCount(), 1);

    QCOMPARE(rig.announcer.announced().size(), 1);
    // The one announcement joins the saved count, the duplicate sentence, the failure count and
    // each unsaved entry as "title : reason", separated by " ; ".
    QCOMPARE(rig.announcer.announced().at(0).text,
             "2 références enregistrées avec succès. "
             "Cette référence est déjà présente dans votre dovadathèque. "
             "1 échec d'enregistrement. "
             "Références non enregistrées : Refusée : Référence refusée. ; Déjà là : Doublon");
}

void TestFileImportRun::everySaveFails_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<FileImport::Phase>("phase");
    // Every save failing yields Done with only the failed count set, for a run of three and a run
    // of one.
    QTest::addRow("three") << 3 << FileImport::Phase(FileImport::Done{0, 0, 3});
    QTest::addRow("one") << 1 << FileImport::Phase(FileImport::Done{0, 0, 1});
}

void TestFileImportRun::everySaveFails()
{
    QFETCH(int, count);
    QFETCH(FileImport::Phase, phase);
    Rig rig;
    // With no ordinal the fault drops every reply on the save route.
    QVERIFY(rig.start({"ajout:drop"}));
    QList<CslItem> items;
    for (int i = 0; i < count; ++i)
        items << item(QStringLiteral("10.5555/vt-down-%1").arg(i), "Hors ligne");
    rig.run(items);
    QCOMPARE(rig.model->phase(), phase);
    // No cue plays when nothing was saved and nothing was a duplicate.
    QVERIFY(rig.sound.played().isEmpty());
    QCOMPARE(rig.model->notSaved().size(), count);
    // The transport error's own text, in French.
    for (const FileImport::NotSaved &entry : rig.model->notSaved()) {
        QVERIFY(!entry.reason.isEmpty());
        // A lost reply must never be reported as a duplicate.
        QVERIFY2(entry.reason != "Doublon", qPrintable(entry.reason));
    }
    // One request per item: a failed save is not sent again within the run.
    QCOMPARE(rig.standin.requestCount(ajout), count);
}

void TestFileImportRun::threeDuplicates()
{
    Rig rig;
    QVERIFY(rig.start({}));
    // The same known DOI three times: each is a duplicate, none a failure.
    rig.run({item(demoSavedDoi, "Un"), item(demoSavedDoi, "Deux"), item(demoSavedDoi, "Trois")});
    QCOMPARE(rig.model->phase(), FileImport::Phase(FileImport::Done{0, 3, 0}));
    QCOMPARE(rig.sound.played(), QStringList{"Son_Erreur"});
    // Duplicates are not retryable, so a second run would have nothing to send.
    QCOMPARE(rig.model->retryableCount(), 0);
    // With several duplicates the announcement opens with the plural sentence instead of the
    // singular one heard in mixedOutcomes.
    QVERIFY(rig.announcer.announced().at(0).text.startsWith(
        "3 références déjà présentes dans votre dovadathèque. "));
}

void TestFileImportRun::untitledAndSavedWithoutIdentifier()
{
    Rig rig;
    // The second save is answered OK but without any identifier for the new reference.
    QVERIFY(rig.start({"ajout#2:body={\"OK\":true}"}));
    // With one dovada selected, each identified save is followed by a dovada line.
    rig.model->setSelectedDovadas({rig.model->dovadas().at(0).id});
    rig.run({item("10.5555/vt-untitled", QString()), item("10.5555/vt-no-id", "Sans ID")});
    // Both count as imported, yet importedRefs lists only the first, since the second came back
    // without an identifier.
    QCOMPARE(rig.model->phase(), FileImport::Phase(FileImport::Done{2, 0, 0}));
    QCOMPARE(rig.model->importedRefs().size(), 1);
    // An item without a title is listed under this fallback text.
    QCOMPARE(rig.model->importedRefs().at(0).title, "(sans titre)");
    // The save without an identifier is not added to the dovadagraphy.
    QCOMPARE(rig.savingRequests(), (QStringList{"VTReferenceAjout.php", "VTDovadaLigneAjout.php",
                                                "VTReferenceAjout.php"}));
    QCOMPARE(rig.sound.played(), QStringList{"Son_Validation"});
}

void TestFileImportRun::dovadagraphiesOneAfterAnother()
{
    Rig rig;
    // The second dovadagraphy line of the run is lost on the network.
    QVERIFY(rig.start({"dovada#2:drop", "ajout:delay=30", "dovada:delay=30"}));
    // start has already loaded the lists; the demo account has two dovadas and at least one group.
    QCOMPARE(rig.model->dovadas().size(), 2);
    QVERIFY(rig.model->groups().size() >= 1);
    rig.model->setSelectedDovadas({rig.model->dovadas().at(0).id, rig.model->dovadas().at(1).id});
    rig.model->setSelectedGroups({rig.model->groups().at(0).id});
    rig.run({item("10.5555/vt-dova-1", "Un"), item("10.5555/vt-dova-2", "Deux")});
    // The dropped dovada line does not turn its save into a failure: both items count as imported.
    QCOMPARE(rig.model->phase(), FileImport::Phase(FileImport::Done{2, 0, 0}));
    QCOMPARE(rig.model->importedRefs().size(), 2);
    // Each save waits for the one before and for its own lines; the group line comes from the
    // save itself.
    const QStringList one{"VTReferenceAjout.php", "VTGroupeLigneAjout.php",
                          "VTDovadaLigneAjout.php", "VTDovadaLigneAjout.php"};
    QCOMPARE(rig.savingRequests(), one + one);
    // The dropped request still reaches the log: dovada#2 is the first item's second line, and the
    // first two lines carry the two selected ids in selection order.
    const QStringList lines = rig.standin.requests().filter(dovada);
    QVERIFY(lines.at(0).contains("IdBi=" + rig.model->dovadas().at(0).id));
    QVERIFY(lines.at(1).contains("IdBi=" + rig.model->dovadas().at(1).id));
}

void TestFileImportRun::runAgainOverTheFailures()
{
    Rig rig;
    // Items without DOI: the service never takes them for duplicates, so a second try saves.
    QVERIFY(rig.start({"ajout#2:status=500"}));
    rig.run({item(QString(), "Sans DOI 1"), item(QString(), "Sans DOI 2"),
             item(demoSavedDoi, "Doublon connu")});
    // First run: one saved, the known DOI a duplicate, and the second item failed with the HTTP
    // status as its reason.
    QCOMPARE(rig.model->phase(), FileImport::Phase(FileImport::Done{1, 1, 1}));
    QCOMPARE(rig.model->notSaved().at(0).reason, "Erreur HTTP 500");

    // Cleared so the cue check below covers only the second run.
    rig.sound.clear();
    test::run(rig.model->runFailedAgain());
    // Only the failure went again, not the duplicate.
    QCOMPARE(rig.model->phase(), FileImport::Phase(FileImport::Done{1, 0, 0}));
    // importedRefs and notSaved now describe the second run alone: "Sans DOI 1" from the first run
    // is no longer listed and the duplicate is not carried over.
    QCOMPARE(rig.model->importedRefs().size(), 1);
    QCOMPARE(rig.model->importedRefs().at(0).title, "Sans DOI 2");
    QVERIFY(rig.model->notSaved().isEmpty());
    // Three saves in the first run plus the single retried one.
    QCOMPARE(rig.standin.requestCount(ajout), 4);
    QCOMPARE(rig.sound.played(), QStringList{"Son_Validation"});
}

void TestFileImportRun::nothingTickedStartsNothing()
{
    Rig rig;
    QVERIFY(rig.start({}));
    // One entry, then unticked, so the import has nothing to send.
    rig.model->entries().append(makeEntries({item("10.5555/vt-none", "Décochée")}));
    rig.model->entries().setAllSelected(false);
    QSignalSpy phase(rig.model.get(), &FileImport::phaseChanged);
    test::run(rig.model->runImport());
    // Neither a phase change nor a save request happens.
    QCOMPARE(phase.count(), 0);
    QCOMPARE(rig.standin.requestCount(ajout), 0);
}

// GUI-less main: the model is tested without any widget.
QTEST_GUILESS_MAIN(TestFileImportRun)
#include "tst_fileimport_run.moc"
