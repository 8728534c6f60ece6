/*
 * Checks how reference files are read from disk and what text each reference row shows. Most tests
 * write fixture bytes into a fresh temporary directory and then call readReferenceFiles on a list
 * of paths, or readReferenceFile on one path with a sink. The file's extension picks the BibTeX,
 * RIS or MEDLINE reader, and files that are not UTF-8 or cannot be read are reported and skipped.
 * Results are compared as title lists through titles() or as JSON through the testitems helpers.
 * The itemTextIsQtCompactJson cases call the three parsers directly, and the last tests build
 * RefEntry values from JSON to check RefRow::title and RefRow::subtitle.
 */
#include "readers/BibReader.h"
#include "readers/ImportedRef.h"
#include "readers/NbibReader.h"
#include "readers/RefEntry.h"
#include "readers/RefRow.h"
#include "readers/ReferenceFiles.h"
#include "readers/RisReader.h"

#include "TestItems.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace veltrane;
using namespace Qt::StringLiterals;

class TestReferenceFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void filesInPickerOrder();
    void routingByExtension_data();
    void routingByExtension();
    void skippedFiles_data();
    void skippedFiles();
    void byteOrderMarkDropped_data();
    void byteOrderMarkDropped();
    void itemTextIsQtCompactJson_data();
    void itemTextIsQtCompactJson();
    void entries();
    void rowTitle_data();
    void rowTitle();
    void rowSubtitle_data();
    void rowSubtitle();

private:
    // Returns the path even if writing failed and only logs a warning, so the failure shows up in
    // the calling test's comparison.
    QString write(const QString &name, const QByteArray &bytes);
    // Replaced in init before every test function and every data row, so each case starts in an
    // empty directory; the old directory is removed with its files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// One-record fixtures whose titles tell which reader handled a file; the expected titles leave out
// the final period of the MEDLINE one.
const QByteArray BibFile = "@article{a, title = {From BibTeX}}\n";
const QByteArray RisFile = "TY  - JOUR\nTI  - From RIS\nER  - \n";
const QByteArray NbibFile = "PMID- 1\nTI  - From MEDLINE.\n";

// An item without a title adds an empty string rather than being skipped, so item counts still
// show in comparisons.
QStringList titles(const QList<CslItem> &items)
{
    QStringList result;
    for (const CslItem &item : items)
        result.append(item.value(u"title"_s).toString());
    return result;
}

// Wraps the object in a selected entry with a random id; malformed JSON gives an empty object.
RefEntry entryFromJson(const QByteArray &json)
{
    return RefEntry{QUuid::createUuid(), QJsonDocument::fromJson(json).object(), true};
}

} // namespace

void TestReferenceFiles::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestReferenceFiles::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qWarning() << "cannot write" << path;
    return path;
}

void TestReferenceFiles::filesInPickerOrder()
{
    const QString b = write(u"b.ris"_s, RisFile + "TY  - JOUR\nTI  - Second RIS\nER  - \n");
    const QString a = write(u"a.bib"_s, BibFile);
    const QString n = write(u"c.nbib"_s, NbibFile);
    // The result follows the list order, not name order, and nothing is deduplicated: b.ris is
    // read first and again last, so its two records appear twice.
    QCOMPARE(titles(readReferenceFiles({b, a, n, b})),
             QStringList({u"From RIS"_s, u"Second RIS"_s, u"From BibTeX"_s, u"From MEDLINE"_s,
                          u"From RIS"_s, u"Second RIS"_s}));
}

void TestReferenceFiles::routingByExtension_data()
{
    // The last extension picks the reader, ignoring case, and a file named just ".bib" counts.
    // Content never overrides the extension, and other or missing extensions read nothing.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expectedTitles");
    QTest::addRow("upper-case BIB") << u"Refs.BIB"_s << BibFile << QStringList{u"From BibTeX"_s};
    QTest::addRow("mixed-case Ris") << u"refs.Ris"_s << RisFile << QStringList{u"From RIS"_s};
    QTest::addRow("nbib") << u"pubmed.nbib"_s << NbibFile << QStringList{u"From MEDLINE"_s};
    QTest::addRow("last extension decides") << u"refs.ris.bib"_s << BibFile
                                            << QStringList{u"From BibTeX"_s};
    QTest::addRow("hidden file named .bib") << u".bib"_s << BibFile
                                            << QStringList{u"From BibTeX"_s};
    // BibTeX text in a .ris file goes to the RIS reader, which finds no tag line and emits
    // nothing.
    QTest::addRow("content does not decide") << u"refs.ris"_s << BibFile << QStringList{};
    QTest::addRow("txt skipped") << u"refs.txt"_s << BibFile << QStringList{};
    QTest::addRow("json skipped") << u"refs.json"_s << BibFile << QStringList{};
    QTest::addRow("no extension skipped") << u"refs"_s << BibFile << QStringList{};
    QTest::addRow("empty file") << u"empty.bib"_s << QByteArray() << QStringList{};
    // Well-formed UTF-8 for noncharacters passes the UTF-8 check and reaches the title unchanged.
    QTest::addRow("noncharacters are valid UTF-8")
        << u"nonchar.bib"_s << QByteArray("@a{k, title = {x\xEF\xBF\xBE\xF4\x8F\xBF\xBF}}")
        << QStringList{u"x\uFFFE\U0010FFFF"_s};
}

void TestReferenceFiles::routingByExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expectedTitles);
    QCOMPARE(titles(readReferenceFiles({write(name, content)})), expectedTitles);
}

void TestReferenceFiles::skippedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("status");
    using Status = ReferenceFileOutcome::Status;
    QTest::addRow("ISO 8859-1 accents") << u"latin1.bib"_s
                                        << QByteArray("@a{k, title = {Caf\xE9}}")
                                        << int(Status::NotUtf8);
    QTest::addRow("overlong encoding") << u"overlong.ris"_s << QByteArray("TI  - \xC0\xAF\n")
                                       << int(Status::NotUtf8);
    QTest::addRow("encoded surrogate") << u"surrogate.ris"_s
                                       << QByteArray("TI  - \xED\xA0\x80\n")
                                       << int(Status::NotUtf8);
    QTest::addRow("beyond U+10FFFF") << u"big.ris"_s << QByteArray("TI  - \xF4\x90\x80\x80\n")
                                     << int(Status::NotUtf8);
    QTest::addRow("truncated sequence at the end") << u"cut.nbib"_s
                                                   << QByteArray("TI  - abc\xE2\x82")
                                                   << int(Status::NotUtf8);
    QTest::addRow("unsupported extension") << u"refs.txt"_s << BibFile
                                           << int(Status::UnsupportedExtension);
    // A trailing slash makes skippedFiles create a directory under that name instead of writing a
    // file.
    QTest::addRow("directory") << u"folder.bib/"_s << QByteArray() << int(Status::Unreadable);
    QTest::addRow("missing file") << u"missing.bib"_s << QByteArray() << int(Status::Unreadable);
}

void TestReferenceFiles::skippedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, status);
    QString path = m_dir->filePath(name);
    // The slash is chopped so the path names the directory itself; names starting with "missing"
    // are never written.
    if (name.endsWith(u'/')) {
        path.chop(1);
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    }
    else if (!name.startsWith(u"missing"))
        path = write(name, content);

    int items = 0;
    const ReferenceFileOutcome outcome =
        readReferenceFile(path, [&](CslItemJson &&) { ++items; });
    QCOMPARE(int(outcome.status), status);
    QCOMPARE(items, 0);
    // Only Unreadable carries a reason text; the other statuses leave it empty.
    QCOMPARE(outcome.reason.isEmpty(), status != int(ReferenceFileOutcome::Status::Unreadable));

    // A skipped file does not stop the others.
    const QString good = write(u"good.bib"_s, BibFile);
    // The bad path comes first, so reading must go on past it to reach the good file.
    QCOMPARE(titles(readReferenceFiles({path, good})), QStringList{u"From BibTeX"_s});
}

void TestReferenceFiles::byteOrderMarkDropped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("expected");
    // If the mark stayed, the first tag would not be recognised; here the pmid:7 id shows the PMID
    // tag was read.
    QTest::addRow("MEDLINE first tag")
        << u"bom.nbib"_s << QByteArray("\xEF\xBB\xBFPMID- 7\nTI  - T\n")
        << QByteArray(R"([{"type":"article-journal","id":"pmid:7","title":"T"}])");
    QTest::addRow("RIS first tag")
        << u"bom.ris"_s << QByteArray("\xEF\xBB\xBFTI  - T\nER  - \n")
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"T"}])");
    // Only one mark is dropped. The second stays glued to TI, so that line is no TI tag and the
    // item has no title, though it is still emitted.
    QTest::addRow("only the first mark goes")
        << u"bom2.ris"_s << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFTI  - T\n")
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>"}])");
}

void TestReferenceFiles::byteOrderMarkDropped()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, expected);
    testitems::compareItems(readReferenceFiles({write(name, content)}), expected);
}

// The text a reader hands out is exactly what QJsonDocument writes for the item, so the
// command-line tool can write it as it is.
void TestReferenceFiles::itemTextIsQtCompactJson_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addRow("every key, escapes and controls")
        << u"@article{k, doi = {10.1/\"q\"\\}, title = {Tab\there\nline \u0001\u001F\u007F end},"
           " journal = {Caf\u00E9 \u20AC \U0001F600}, year = {-0}, volume = {v}, number = {n},"
           " pages = {1--2}, author = {\u00C9mile, Zola; Plato; , ; Doe,}}"_s
        << int(ReferenceFormat::Bib);
    QTest::addRow("RIS with year 0 and empty authors")
        << u"PY  - x\nAU  -  \nSP  - 1\nEP  - 2\nTI  - \u2028\n"_s << int(ReferenceFormat::Ris);
    QTest::addRow("MEDLINE")
        << u"PMID- 5\nTI  - \"Quoted\".\nFAU - A, B\nFAU - Solo\nDP  - 9223372036854775807\n"_s
        << int(ReferenceFormat::Nbib);
    // A lone surrogate cannot come from a file, which must pass the UTF-8 check, but callers can
    // hand such text to the parsers directly.
    QTest::addRow("lone surrogate from a caller's text")
        << u"@a{k, title = {x"_s + QChar(0xD800) + u"y}}"_s << int(ReferenceFormat::Bib);
    QTest::addRow("values starting with a zero width no-break space")
        << u"TI  - \uFEFFTitle\nAU  - \uFEFF\nVL  - \uFEFF\uFEFF\n"_s << int(ReferenceFormat::Ris);
}

void TestReferenceFiles::itemTextIsQtCompactJson()
{
    QFETCH(QString, text);
    QFETCH(int, format);
    QList<CslItemJson> items;
    const CslItemSink sink = [&](CslItemJson &&item) { items.append(std::move(item)); };
    if (format == int(ReferenceFormat::Bib))
        parseBib(QStringView(text), sink);
    else if (format == int(ReferenceFormat::Ris))
        parseRis(QStringView(text), sink);
    else
        parseNbib(QStringView(text), sink);
    QCOMPARE(items.size(), 1);
    const CslItem item = items[0].toItem();
    QVERIFY(!item.isEmpty());
    // A byte comparison with Qt's compact serialization of the same item, so any difference in
    // escaping, number form or key order fails.
    QCOMPARE(items[0].json, QJsonDocument(item).toJson(QJsonDocument::Compact));
    QVERIFY(testitems::yearsAreIntegers({item}));
}

void TestReferenceFiles::entries()
{
    const QList<CslItem> items = parseRis(u"TI  - One\nER  - \nTI  - Two\nER  - \nTI  - One\n"_s);
    const QList<RefEntry> entries = makeEntries(items);
    QCOMPARE(entries.size(), 3);
    QSet<QUuid> ids;
    for (int i = 0; i < entries.size(); ++i) {
        QCOMPARE(entries[i].data, items[i]);
        QVERIFY(entries[i].selected);
        QVERIFY(!entries[i].id.isNull());
        ids.insert(entries[i].id);
    }
    // The same reference read twice is two entries.
    QCOMPARE(ids.size(), 3);

    const ImportedRef saved{42, std::nullopt, u"(sans titre)"_s};
    QCOMPARE(saved.id, 42);
    QVERIFY(!saved.ident.has_value());
}

// Titles are trimmed of blanks and line breaks, the paragraph separator included. A title made
// only of such characters gives an empty string, while a missing or non-string title gives the
// fallback text.
void TestReferenceFiles::rowTitle_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("title");
    QTest::addRow("trimmed") << QByteArray(R"({"title":" \n A title\u2029 "})") << u"A title"_s;
    QTest::addRow("spaces and breaks only") << QByteArray(R"({"title":" \n\r\t "})") << QString();
    QTest::addRow("no title") << QByteArray(R"({"type":"article-journal"})")
                              << u"Titre inconnu"_s;
    QTest::addRow("not a string") << QByteArray(R"({"title":["A"]})") << u"Titre inconnu"_s;
}

void TestReferenceFiles::rowTitle()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, title);
    QCOMPARE(RefRow::title(entryFromJson(item)), title);
}

// The subtitle joins the first author's family name, the first year and the container title with "
// · ", leaving out missing or empty parts. "et al." follows when the author list has more than one
// entry, with a literal author counting as one. A literal first author alone gives no name part.
void TestReferenceFiles::rowSubtitle_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("subtitle");
    QTest::addRow("all three parts")
        << QByteArray(R"({"author":[{"family":"Doe","given":"John A"},
            {"family":"van der Berg","given":"Anna"}],"issued":{"date-parts":[[2019]]},
            "container-title":"Journal of Tests"})")
        << u"Doe et al. · 2019 · Journal of Tests"_s;
    QTest::addRow("literal first author, nothing else")
        << QByteArray(R"({"author":[{"literal":"Plato"}]})") << QString();
    QTest::addRow("year 0 shows") << QByteArray(R"({"issued":{"date-parts":[[0]]}})") << u"0"_s;
    QTest::addRow("single author") << QByteArray(R"({"author":[{"family":"Doe","given":"J"}]})")
                                   << u"Doe"_s;
    QTest::addRow("literal second author counts")
        << QByteArray(R"({"author":[{"family":"Doe","given":"J"},{"literal":"WHO"}]})")
        << u"Doe et al."_s;
    QTest::addRow("empty container left out")
        << QByteArray(R"({"issued":{"date-parts":[[2001]]},"container-title":""})") << u"2001"_s;
    QTest::addRow("empty author list")
        << QByteArray(R"({"author":[],"container-title":"J"})") << u"J"_s;
    QTest::addRow("empty date parts")
        << QByteArray(R"({"issued":{"date-parts":[[]]},"container-title":"J"})") << u"J"_s;
    QTest::addRow("negative year") << QByteArray(R"({"issued":{"date-parts":[[-44]]}})")
                                   << u"-44"_s;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this row shows the year
    // is not rounded.
    QTest::addRow("large year") << QByteArray(R"({"issued":{"date-parts":[[9007199254740993]]}})")
                                << u"9007199254740993"_s;
    QTest::addRow("nothing") << QByteArray(R"({"type":"article-journal","id":"x"})") << QString();
}

void TestReferenceFiles::rowSubtitle()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, subtitle);
    QCOMPARE(RefRow::subtitle(entryFromJson(item)), subtitle);
}

QTEST_APPLESS_MAIN(TestReferenceFiles)
#include "tst_referencefiles.moc"
