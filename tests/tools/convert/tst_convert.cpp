/*
 * Tests the veltrane-convert executable as a separate process. init gives each test a fresh
 * temporary folder; the test writes input files into it with write, runs the tool there with run,
 * and checks the exit code, the standard output parsed as a JSON array, and the standard error.
 * The inputs come from three fixed sample texts whose format the tool picks from the file
 * extension. When the tool times out or does not exit normally, run returns an exit code of -1
 * with empty output, so the comparisons that follow fail instead of hanging.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Runs the real veltrane-convert executable.
class TestConvert : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void convertsInArgumentOrder();
    void skippedFilesReportedOnStandardError_data();
    void skippedFilesReportedOnStandardError();
    void compactAndPrettyAreQtLayouts_data();
    void compactAndPrettyAreQtLayouts();
    void emptyResultIsAnEmptyArray();
    void usage_data();
    void usage();
    void bundledExamples();

private:
    // -1 stays in exitCode only when the process did not end normally, which no expected code
    // matches.
    struct Run
    {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Run run(const QStringList &arguments);
    QString write(const QString &name, const QByteArray &bytes);
    // Replaced in init before every test, which destroys and removes the previous folder, so no
    // files carry over between tests.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// One entry whose first author's family name and DOI are checked below; the quotes in the title
// need escaping in the JSON output.
const QByteArray BibFile = "@article{a, author = {L\xC3\xA9vy, \xC3\x89lise; Doe, J}, "
                           "title = {Caf\xC3\xA9 \"noir\"}, year = {2020}, doi = {10.1/b}}\n";
// Two records; only the first has a year, which a test checks is written as an integer.
const QByteArray RisFile = "TY  - JOUR\nTI  - From RIS\nPY  - 1999\nER  - \n"
                           "TY  - JOUR\nTI  - Second RIS\nER  - \n";
// The title's trailing period is expected to be dropped from the output.
const QByteArray NbibFile = "PMID- 1\nTI  - From MEDLINE.\n";

// An item without a title gives an empty string, so positions in the list still match positions in
// the array.
QStringList titles(const QJsonArray &items)
{
    QStringList result;
    for (const QJsonValue &item : items)
        result.append(item[u"title"_s].toString());
    return result;
}

QJsonArray parseOutput(const QByteArray &out)
{
    QJsonParseError error;
    // On bad output this warns but still returns the document's array, which is then empty, so the
    // caller's comparisons fail next to the printed output.
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        qWarning() << "output is not a JSON array:" << error.errorString() << out.left(200);
    return document.array();
}

} // namespace

void TestConvert::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

TestConvert::Run TestConvert::run(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(m_dir->path());
    // The working directory is the temporary folder, so relative paths in arguments resolve there.
    process.start(QStringLiteral(VELTRANE_BIN_DIR "/veltrane-convert"), arguments);
    Run result;
    if (!process.waitForFinished(60'000) || process.exitStatus() != QProcess::NormalExit) {
        qWarning() << "veltrane-convert did not finish normally" << process.errorString();
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString TestConvert::write(const QString &name, const QByteArray &bytes)
{
    // The path is returned even when writing fails, and the failure shows up as a warning.
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning() << "cannot write" << path;
    return path;
}

void TestConvert::convertsInArgumentOrder()
{
    // Alphabetical file order (a, b, c) differs from the argument order (c, b, a, b), and the
    // upper-case ".RIS" extension is accepted.
    const QString ris = write(u"b.RIS"_s, RisFile);
    const QString bib = write(u"a.bib"_s, BibFile);
    const QString nbib = write(u"c.nbib"_s, NbibFile);
    // Expected positions: the nbib entry at 0, the RIS entries at 1 and 2, the bib entry at 3, and
    // the repeated RIS entries at 4 and 5, so a file passed twice is converted twice.
    const Run result = run({nbib, ris, bib, ris});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QByteArray());
    const QJsonArray items = parseOutput(result.out);
    QCOMPARE(titles(items),
             QStringList({u"From MEDLINE"_s, u"From RIS"_s, u"Second RIS"_s, u"Caf\u00E9 \"noir\""_s,
                          u"From RIS"_s, u"Second RIS"_s}));
    QCOMPARE(items[3][u"author"_s][0][u"family"_s].toString(), u"L\u00E9vy"_s);
    QCOMPARE(items[3][u"id"_s].toString(), u"10.1/b"_s);
    // The RIS year 1999 must be a JSON number, which reads back as LongLong, not as a string.
    QCOMPARE(items[1][u"issued"_s][u"date-parts"_s][0][0].toVariant().typeId(),
             QMetaType::LongLong);
}

void TestConvert::skippedFilesReportedOnStandardError_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // The byte in the title is the one this row names as not valid UTF-8.
    QTest::addRow("not UTF-8") << u"latin1.bib"_s << QByteArray("@a{k, title = {Caf\xE9}}")
                               << u"not valid UTF-8"_s;
    QTest::addRow("unsupported extension") << u"notes.txt"_s << BibFile
                                           << u"unsupported extension"_s;
    // No file is written for "missing", and "folder" becomes a directory, so both are expected to
    // be reported as unreadable.
    QTest::addRow("missing") << u"missing.ris"_s << QByteArray() << u"cannot be read"_s;
    QTest::addRow("directory") << u"folder.nbib"_s << QByteArray() << u"cannot be read"_s;
}

void TestConvert::skippedFilesReportedOnStandardError()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QString path = m_dir->filePath(name);
    // The row's name decides how the bad path is prepared.
    if (name.startsWith(u"folder"))
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    else if (!name.startsWith(u"missing"))
        path = write(name, content);
    const QString good = write(u"good.nbib"_s, NbibFile);

    // The bad path comes before a good file, and the run must still exit 0 and convert the good
    // file.
    const Run result = run({path, good});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(titles(parseOutput(result.out)), QStringList{u"From MEDLINE"_s});
    const QStringList lines = QString::fromLocal8Bit(result.err).split(u'\n', Qt::SkipEmptyParts);
    // Exactly one stderr line, naming both the bad path and the reason.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(path) && lines[0].contains(reason), qPrintable(lines[0]));
}

// The output is exactly QJsonDocument's text for the array, in either layout.
void TestConvert::compactAndPrettyAreQtLayouts_data()
{
    QTest::addColumn<bool>("pretty");
    QTest::addRow("compact") << false;
    QTest::addRow("pretty") << true;
}

void TestConvert::compactAndPrettyAreQtLayouts()
{
    QFETCH(bool, pretty);
    // A second bib entry containing a tab, a backslash and a control byte exercises JSON escaping;
    // two bib plus two RIS entries give the four items checked below.
    const QString bib = write(u"a.bib"_s, BibFile + "@misc{b, title = {Tab\there \\ \x01}}\n");
    const QString ris = write(u"r.ris"_s, RisFile);
    QStringList arguments{bib, ris};
    if (pretty)
        arguments.prepend(u"--pretty"_s);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 0);
    const QJsonArray items = parseOutput(result.out);
    QCOMPARE(items.size(), 4);
    const QByteArray qtText =
        QJsonDocument(items).toJson(pretty ? QJsonDocument::Indented : QJsonDocument::Compact);
    // Compact output must end with one newline added by the tool, while Qt's indented text already
    // ends in a newline.
    QCOMPARE(result.out, pretty ? qtText : qtText + '\n');
}

void TestConvert::emptyResultIsAnEmptyArray()
{
    // A .bib file with no entries still succeeds, printing an empty array in either layout.
    const QString empty = write(u"empty.bib"_s, "no entries here\n");
    Run result = run({empty});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray("[]\n"));
    result = run({u"--pretty"_s, empty});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QJsonDocument(QJsonArray()).toJson(QJsonDocument::Indented));
}

void TestConvert::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Usage errors exit with 2, print the usage text on stderr and leave stdout empty; --help
    // exits with 0 and prints the usage text on stdout.
    QTest::addRow("no argument") << QStringList{} << 2;
    QTest::addRow("only --pretty") << QStringList{u"--pretty"_s} << 2;
    QTest::addRow("unknown option") << QStringList{u"--fast"_s, u"a.bib"_s} << 2;
    QTest::addRow("help") << QStringList{u"--help"_s} << 0;
}

void TestConvert::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, exitCode);
    const QByteArray text = exitCode == 0 ? result.out : result.err;
    QVERIFY2(text.contains("usage: veltrane-convert"), text.constData());
    if (exitCode != 0)
        QCOMPARE(result.out, QByteArray());
}

void TestConvert::bundledExamples()
{
    // The examples folder is reached relative to the test data folder, and it must hold exactly
    // these three files, listed by name.
    const QDir examples(QStringLiteral(VELTRANE_TEST_DATA "/../../../examples"));
    const QStringList files = examples.entryList({u"example.*"_s}, QDir::Files, QDir::Name);
    QCOMPARE(files, QStringList({u"example.bib"_s, u"example.nbib"_s, u"example.ris"_s}));
    for (const QString &file : files) {
        const Run result = run({examples.filePath(file)});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err, QByteArray());
        const QJsonArray items = parseOutput(result.out);
        QVERIFY2(items.size() >= 2, qPrintable(file));
        // Each example entry needs a non-empty title and at least two authors.
        for (const QJsonValue &item : items) {
            QVERIFY(!item[u"title"_s].toString().isEmpty());
            QVERIFY(item[u"author"_s].toArray().size() >= 2);
        }
    }
}

QTEST_GUILESS_MAIN(TestConvert)
#include "tst_convert.moc"
