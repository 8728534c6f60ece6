// The file import model without widgets: its derived texts, reading files into the list (order,
// ticks, skipped files and why), and every transition outside a run.
#include "TestSupport.h"

#include "workflows/fileimport/FileImport.h"

#include <QtTest>

using namespace veltrane;

namespace {

// Builds the path of a named file in the fileimport folder of the test data directory.
QString fixture(const char *name)
{
    return QStringLiteral(VELTRANE_TEST_DATA "/fileimport/") + QLatin1String(name);
}

QStringList fixtures(std::initializer_list<const char *> names)
{
    QStringList paths;
    for (const char *name : names)
        paths << fixture(name);
    return paths;
}

// Hands the task from addFiles to test::run; the tests that use it then check the finished list.
// readingIsShownWhileFilesAreRead uses test::start instead, to look at the task while it is
// pending.
void read(FileImport &model, const QStringList &paths)
{
    test::run(model.addFiles(paths));
}

// Collects each row's display text in row order, which is the order the entries were read.
QStringList titles(const FileImport &model)
{
    QStringList out;
    const EntryListModel &entries = model.entries();
    for (int row = 0; row < entries.rowCount(); ++row)
        out << entries.data(entries.index(row), Qt::DisplayRole).toString();
    return out;
}

} // namespace

class TestFileImportModel : public QObject
{
    Q_OBJECT

private slots:
    void importButtonLabel_data();
    void importButtonLabel();
    void duplicateMessage_data();
    void duplicateMessage();
    void statusLines_data();
    void statusLines();
    void twoFilesThenUntickOne();
    void filesReadInChosenOrder();
    void manyEntriesKeepTheirOrder();
    void readingIsShownWhileFilesAreRead();
    void skippedFiles_data();
    void skippedFiles();
    void emptyChoiceThenRetryKeepsEarlierEntries();
    void addingFilesKeepsTicks();
    void cancelledChoiceChangesNothing();
    void panelGoneWhileChoosing();
    void selectAllNeverUnticks();
    void startOverKeepsChoices();
};

void TestFileImportModel::importButtonLabel_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("label");
    // Zero gives the bare label, one the singular, and two or more the plural with the count. The
    // 60000 row shows no digit grouping is applied.
    QTest::addRow("none") << 0 << "Enregistrer";
    QTest::addRow("one") << 1 << "Enregistrer 1 référence";
    QTest::addRow("two") << 2 << "Enregistrer 2 références";
    QTest::addRow("library") << 60000 << "Enregistrer 60000 références";
}

void TestFileImportModel::importButtonLabel()
{
    QFETCH(int, selected);
    QFETCH(QString, label);
    QCOMPARE(FileImport::importButtonLabel(selected), label);
}

void TestFileImportModel::duplicateMessage_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    // A single duplicate gets a full sentence; several get a sentence led by the count.
    QTest::addRow("one") << 1 << "Cette référence est déjà présente dans votre dovadathèque";
    QTest::addRow("three") << 3 << "3 références déjà présentes dans votre dovadathèque";
}

void TestFileImportModel::duplicateMessage()
{
    QFETCH(int, count);
    QFETCH(QString, message);
    QCOMPARE(FileImport::duplicateMessage(count), message);
}

void TestFileImportModel::statusLines_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // The data rows call the static text builders directly, so each row holds the produced text
    // beside the expected one.
    QTest::addRow("count line") << FileImport::countLine(3, 5) << "3 / 5 sélectionnée(s)";
    QTest::addRow("count spoken")
        << FileImport::countSpokenLabel(3, 5) << "3 références sélectionnées sur 5";
    QTest::addRow("all ticked") << FileImport::selectAllLabel(true) << "Tout désélectionner";
    QTest::addRow("some unticked") << FileImport::selectAllLabel(false) << "Tout sélectionner";
    QTest::addRow("progress") << FileImport::progressText(2, 5) << "Enregistrement en cours… 2 / 5";
    QTest::addRow("progress spoken")
        << FileImport::progressSpokenLabel(2, 5) << "Enregistrement en cours, 2 sur 5";
    QTest::addRow("one saved") << FileImport::importedLine(1) << "1 référence enregistrée";
    QTest::addRow("three saved") << FileImport::importedLine(3) << "3 références enregistrées";
    QTest::addRow("saved spoken")
        << FileImport::importedSpokenLabel(3) << "3 références enregistrées avec succès";
    QTest::addRow("one failure") << FileImport::failedLine(1) << "1 échec";
    QTest::addRow("two failures") << FileImport::failedLine(2) << "2 échecs";
    QTest::addRow("failure spoken")
        << FileImport::failedSpokenLabel(2) << "2 échecs d'enregistrement";
}

void TestFileImportModel::statusLines()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TestFileImportModel::twoFilesThenUntickOne()
{
    FileImport model({});
    read(model, fixtures({"three.bib", "two.RIS"}));
    // A read that finds entries ends in the List phase.
    QCOMPARE(model.phase(), FileImport::Phase(FileImport::List{}));
    EntryListModel &entries = model.entries();
    // Three entries from three.bib plus two from two.RIS make five rows, all ticked after the
    // read.
    QCOMPARE(entries.rowCount(), 5);
    QCOMPARE(FileImport::countLine(entries.selectedCount(), entries.rowCount()),
             "5 / 5 sélectionnée(s)");
    QCOMPARE(FileImport::selectAllLabel(entries.allSelected()), "Tout désélectionner");
    QVERIFY(model.skippedFiles().isEmpty());

    QSignalSpy counted(&entries, &EntryListModel::selectedCountChanged);
    // Unticking goes through setData with CheckStateRole, as a view would, and emits exactly one
    // count change.
    QVERIFY(entries.setData(entries.index(1), Qt::Unchecked, Qt::CheckStateRole));
    QCOMPARE(counted.count(), 1);
    QCOMPARE(FileImport::countLine(entries.selectedCount(), entries.rowCount()),
             "4 / 5 sélectionnée(s)");
    QCOMPARE(FileImport::selectAllLabel(entries.allSelected()), "Tout sélectionner");
    QCOMPARE(FileImport::importButtonLabel(entries.selectedCount()), "Enregistrer 4 références");
    QCOMPARE(entries.data(entries.index(1), Qt::CheckStateRole).value<Qt::CheckState>(),
             Qt::Unchecked);
    // Unticking a row already unticked moves no count.
    entries.setSelected(1, false);
    // No new signal, and the count stays at 4.
    QCOMPARE(counted.count(), 1);
    QCOMPARE(entries.selectedCount(), 4);

    // toggleAll ticks everything when some rows are unticked (4 to 5) and unticks everything when
    // all are ticked (5 to 0).
    model.toggleAll();
    QCOMPARE(entries.selectedCount(), 5);
    model.toggleAll();
    QCOMPARE(entries.selectedCount(), 0);
    QCOMPARE(FileImport::importButtonLabel(entries.selectedCount()), "Enregistrer");
}

void TestFileImportModel::filesReadInChosenOrder()
{
    FileImport model({});
    read(model, fixtures({"two.RIS", "three.bib"}));
    // The two RIS titles come first because two.RIS was chosen first.
    QCOMPARE(titles(model), (QStringList{"Dictionnaires et usages",
                                         "Le lexique des sciences humaines",
                                         "Les corpus oraux en sciences du langage",
                                         "Annoter la prosodie", "Titre inconnu"}));
    // The subtitle joins author, year and container with " · ".
    QCOMPARE(model.entries().data(model.entries().index(2), EntryListModel::SubtitleRole),
             QStringLiteral("Martin · 2019 · Revue de linguistique"));
}

void TestFileImportModel::manyEntriesKeepTheirOrder()
{
    // Entries are made in batches beside the reader: counts that end inside a batch, on its
    // edge and past several of them, over two files, must come out whole and in file order.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList paths;
    QStringList expected;
    int number = 0;
    // Three files of 1000, 256 and 1 entries give 1257 titles numbered from 0. Each number is
    // padded to five digits, for example "Titre 00042".
    for (const int count : {1000, 256, 1}) {
        QByteArray text;
        for (int i = 0; i < count; ++i, ++number) {
            const QString title = QStringLiteral("Titre %1").arg(number, 5, 10, QChar(u'0'));
            text += "@article{k" + QByteArray::number(number) + ", title={" + title.toUtf8()
                    + "}}\n";
            expected << title;
        }
        // The file names come from the path count before each append: lot0.bib, lot1.bib,
        // lot2.bib.
        paths << folder.filePath(QStringLiteral("lot%1.bib").arg(paths.size()));
        // The QFile closes at the end of each pass, so every file is fully written before the read
        // starts.
        QFile file(paths.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    FileImport model({});
    read(model, paths);
    QCOMPARE(titles(model), expected);
    QVERIFY(model.skippedFiles().isEmpty());
}

void TestFileImportModel::readingIsShownWhileFilesAreRead()
{
    FileImport model({});
    QSignalSpy reading(&model, &FileImport::readingChanged);
    // test::start leaves the task pending so the spy can record the reading changes.
    auto pending = test::start(model.addFiles(fixtures({"three.bib"})));
    // A small file may be read before the task first waits, so the test looks at what the
    // model said rather than at when: that it reads, then that it has finished.
    QTRY_VERIFY(pending->done);
    QVERIFY(!model.reading());
    // Exactly two changes are recorded, true and then false.
    QCOMPARE(reading.count(), 2);
    QCOMPARE(reading.at(0).at(0).toBool(), true);
    QCOMPARE(reading.at(1).at(0).toBool(), false);
    QCOMPARE(model.entries().rowCount(), 3);
}

void TestFileImportModel::skippedFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QList<SkippedFile>>("skipped");
    // A bad file does not stop the others. The skipped list gives the file name, not the full
    // path, with its reason.
    QTest::addRow("Latin-1 beside a good file")
        << fixtures({"latin1.bib", "three.bib"}) << 3
        << QList<SkippedFile>{{"latin1.bib", "fichier non encodé en UTF-8"}};
    QTest::addRow("another extension")
        << fixtures({"notes.txt", "two.RIS"}) << 2
        << QList<SkippedFile>{
               {"notes.txt", "format non pris en charge (.bib, .ris ou .nbib attendu)"}};
    QTest::addRow("no record in it")
        << fixtures({"nothing.nbib"}) << 0
        << QList<SkippedFile>{{"nothing.nbib", "aucune référence reconnue"}};
    // Skipped files are listed in the order they were chosen.
    QTest::addRow("everything skipped")
        << fixtures({"notes.txt", "latin1.bib"}) << 0
        << QList<SkippedFile>{
               {"notes.txt", "format non pris en charge (.bib, .ris ou .nbib attendu)"},
               {"latin1.bib", "fichier non encodé en UTF-8"}};
}

void TestFileImportModel::skippedFiles()
{
    QFETCH(QStringList, files);
    QFETCH(int, entries);
    QFETCH(QList<SkippedFile>, skipped);
    FileImport model({});
    read(model, files);
    QCOMPARE(model.entries().rowCount(), entries);
    QCOMPARE(model.skippedFiles(), skipped);
    // Zero entries gives the Failed phase with its message. Any entry gives List, even when some
    // files were skipped.
    if (entries == 0)
        QCOMPARE(model.phase(), FileImport::Phase(FileImport::Failed{
                                    "Aucune référence trouvée dans les fichiers sélectionnés"}));
    else
        QCOMPARE(model.phase(), FileImport::Phase(FileImport::List{}));
}

void TestFileImportModel::emptyChoiceThenRetryKeepsEarlierEntries()
{
    FileImport model({});
    read(model, fixtures({"two.RIS"}));
    read(model, fixtures({"nothing.nbib"}));
    // A read that finds nothing fails, but the two entries from the earlier read stay in the list.
    QCOMPARE(model.phase(), FileImport::Phase(FileImport::Failed{FileImport::noReferenceFound()}));
    QCOMPARE(model.entries().rowCount(), 2);
    model.retry();
    // retry only returns to Idle; it does not clear the list.
    QCOMPARE(model.phase(), FileImport::Phase(FileImport::Idle{}));
    read(model, fixtures({"three.bib"}));
    QCOMPARE(model.phase(), FileImport::Phase(FileImport::List{}));
    QCOMPARE(titles(model).mid(0, 3),
             (QStringList{"Dictionnaires et usages", "Le lexique des sciences humaines",
                          "Les corpus oraux en sciences du langage"}));
    QCOMPARE(model.entries().rowCount(), 5);
    // The skipped file from the nothing.nbib read is no longer reported by the end.
    QVERIFY(model.skippedFiles().isEmpty());
}

void TestFileImportModel::addingFilesKeepsTicks()
{
    FileImport model({});
    read(model, fixtures({"two.RIS"}));
    // The first entry is unticked before more files are added.
    model.entries().setSelected(0, false);
    read(model, fixtures({"three.bib"}));
    QCOMPARE(model.entries().rowCount(), 5);
    // New entries arrive ticked and the earlier untick is kept, so 4 of 5 rows are ticked.
    QCOMPARE(model.entries().selectedCount(), 4);
    QVERIFY(!model.entries().entries().at(0).selected);
    for (int row = 1; row < 5; ++row)
        QVERIFY(model.entries().entries().at(row).selected);
}

void TestFileImportModel::cancelledChoiceChangesNothing()
{
    FileImport model({});
    read(model, fixtures({"two.RIS"}));
    QSignalSpy phase(&model, &FileImport::phaseChanged);
    // A picker that returns nullopt is a cancelled choice. It leaves the phase and the list
    // untouched.
    test::run(model.openFilePicker([] { return std::optional<QStringList>(); }));
    QCOMPARE(phase.count(), 0);
    QCOMPARE(model.entries().rowCount(), 2);
    // A choice that is confirmed reads what it names.
    test::run(model.openFilePicker([] { return std::optional(fixtures({"three.bib"})); }));
    // The confirmed choice adds three.bib's three entries to the two already there.
    QCOMPARE(model.entries().rowCount(), 5);
}

void TestFileImportModel::panelGoneWhileChoosing()
{
    // A modal dialog runs its own event loop, in which another panel may replace this one:
    // the choice then reads nothing into a model that has gone.
    auto *panel = new QObject;
    // The panel is the model's QObject parent, so deleting the panel also deletes the model.
    auto *model = new FileImport({}, panel);
    QPointer<FileImport> watched(model);
    auto pending = test::start(model->openFilePicker([panel] {
        // The panel is deleted inside the picker, as could happen during a modal dialog's event
        // loop.
        delete panel;
        return std::optional(fixtures({"three.bib"}));
    }));
    // The model is gone by the time start returns, yet the pending task still completes.
    QVERIFY(!watched);
    QTRY_VERIFY(pending->done);
}

void TestFileImportModel::selectAllNeverUnticks()
{
    FileImport model({});
    read(model, fixtures({"three.bib"}));
    model.selectAll();
    QCOMPARE(model.entries().selectedCount(), 3);
    model.entries().setAllSelected(false);
    model.entries().setSelected(2, true);
    // After everything is unticked and row 2 is ticked again, selectAll ticks all three rows.
    // Unlike toggleAll, it never unticks.
    model.selectAll();
    QCOMPARE(model.entries().selectedCount(), 3);
}

void TestFileImportModel::startOverKeepsChoices()
{
    FileImport model({});
    // latin1.bib adds a skipped file, so the test can check that startOver clears it.
    read(model, fixtures({"latin1.bib", "three.bib"}));
    model.setSelectedGroups({"7"});
    model.setSelectedDovadas({"3", "4"});
    // startOver returns to Idle and empties the entries, imported refs and skipped files, but
    // keeps the group and dovada choices.
    model.startOver();
    QCOMPARE(model.phase(), FileImport::Phase(FileImport::Idle{}));
    QCOMPARE(model.entries().rowCount(), 0);
    QCOMPARE(model.entries().selectedCount(), 0);
    QVERIFY(model.importedRefs().isEmpty());
    QVERIFY(model.skippedFiles().isEmpty());
    QCOMPARE(model.selectedGroups(), QSet<QString>{"7"});
    QCOMPARE(model.selectedDovadas(), (QSet<QString>{"3", "4"}));
}

// The model needs no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFileImportModel)
#include "tst_fileimport_model.moc"
