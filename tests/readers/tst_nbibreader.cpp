/*
 * Tests the reader for tagged records, written as a tag, a hyphen and a value, with indented
 * continuation lines. parseNbib splits the text into records and maps their tags to items,
 * compared as compact JSON with expected arrays in which generated ids read "<uuid>". records_data
 * covers line ends, continuation columns counted in user-perceived characters, DOI and PMID ids,
 * years and author forms; records also checks that years are integers. manyContinuationLines
 * builds a title from 100 000 continuations, and tagsToCsl calls nbibToCsl on a ready map from tag
 * to values.
 */
#include "readers/NbibReader.h"

#include "TestItems.h"

#include <QtTest>

using namespace veltrane;
using namespace Qt::StringLiterals;

class TestNbibReader : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void manyContinuationLines();
    void tagsToCsl();
};

namespace {

// The title continues on a line indented six spaces. FAU and AU both appear, and the expected
// authors use the full FAU names. Only the year is taken from "2019 Mar 5", and the title's final
// period goes.
const QString Record = u"PMID- 123\n"
                       "TI  - A long title that\n"
                       "      continues.\n"
                       "FAU - Doe, John A\n"
                       "AU  - Doe JA\n"
                       "FAU - van der Berg, Anna\n"
                       "AU  - van der Berg A\n"
                       "JT  - Journal of Tests\n"
                       "TA  - J Tests\n"
                       "DP  - 2019 Mar 5\n"
                       "VI  - 7\n"
                       "IP  - 2\n"
                       "PG  - 100-9\n"_s;
// The AID marked [doi] gives the DOI and the id; the [pii] one is ignored.
const QString DoiLines = u"AID - S0000 [pii]\n"
                         "AID - 10.1000/abc [doi]\n"_s;

// The rows built on Record differ only in their id members, which are spliced into an otherwise
// fixed item.
QByteArray recordItem(const char *ids)
{
    return QByteArray(R"([{"type":"article-journal",)") + ids + R"(,
        "title":"A long title that continues","container-title":"Journal of Tests",
        "volume":"7","issue":"2","page":"100-9","issued":{"date-parts":[[2019]]},
        "author":[{"family":"Doe","given":"John A"},{"family":"van der Berg","given":"Anna"}]}])";
}

// Wraps the given members into a one-item array that starts with the type.
QByteArray one(const char *members)
{
    return QByteArray(R"([{"type":"article-journal",)") + members + "}]";
}

} // namespace

void TestNbibReader::records_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::addRow("full record") << Record + DoiLines
                                 << recordItem(R"("DOI":"10.1000/abc","id":"10.1000/abc")");
    QTest::addRow("PMID id without DOI") << Record << recordItem(R"("id":"pmid:123")");
    // CR LF and lone CR line ends must read the same as LF.
    QTest::addRow("CR LF line ends") << QString(Record + DoiLines).replace(u"\n"_s, u"\r\n"_s)
                                     << recordItem(R"("DOI":"10.1000/abc","id":"10.1000/abc")");
    QTest::addRow("lone CR line ends") << QString(Record).replace(u'\n', u'\r')
                                       << recordItem(R"("id":"pmid:123")");
    // Blank lines, even ones holding spaces or a tab, separate records, and a PMID alone gives the
    // id "pmid:" plus its number.
    QTest::addRow("records separated by blank lines")
        << u"PMID- 1\n\n\n \t\nPMID- 2\n"_s
        << QByteArray(R"([{"type":"article-journal","id":"pmid:1"},
            {"type":"article-journal","id":"pmid:2"}])");
    QTest::addRow("blank lines only") << u"\n\n  \n"_s << QByteArray("[]");
    // Only one final period is removed.
    QTest::addRow("only the last period goes")
        << u"TI  - Two..\n"_s << one(R"("id":"<uuid>","title":"Two.")");
    QTest::addRow("a lone period becomes an empty title")
        << u"TI  - .\n"_s << one(R"("id":"<uuid>","title":"")");
    // A continuation of up to six characters is kept trimmed. A longer one loses its first six
    // characters, whatever they are, so "  abcdefg" keeps "efg".
    QTest::addRow("short indented continuation")
        << u"TI  - x\n  abc\n"_s << one(R"("id":"<uuid>","title":"x abc")");
    QTest::addRow("long indented continuation drops six characters")
        << u"TI  - x\n  abcdefg\n"_s << one(R"("id":"<uuid>","title":"x efg")");
    // Space plus five é make six characters, all dropped, so only "fin" is left; the next row does
    // the same with a tab and e plus a combining acute.
    QTest::addRow("accented letters count as one character")
        << u"TI  - x\n \u00E9\u00E9\u00E9\u00E9\u00E9fin\n"_s
        << one(R"("id":"<uuid>","title":"x fin")");
    QTest::addRow("combining marks count with their letter")
        << u"TI  - x\n\te\u0301e\u0301e\u0301e\u0301e\u0301fin\n"_s
        << one(R"("id":"<uuid>","title":"x fin")");
    // The diaeresis joins the I, so the columns still line up as a tag line, but the tag read is
    // not TI and no title is written.
    QTest::addRow("tag columns in user-perceived characters")
        << u"TI\u0308  - Titre\n"_s << one(R"("id":"<uuid>")");
    // The hyphen carrying a mark is no hyphen, so the AB line is neither a tag nor a continuation
    // and is ignored.
    QTest::addRow("combining mark on the hyphen spoils the tag line")
        << u"TI  - x\nAB  -\u0301 text\n"_s << one(R"("id":"<uuid>","title":"x")");
    QTest::addRow("no-break space indents a continuation")
        << u"TI  - x\n\u00A0     more\n"_s << one(R"("id":"<uuid>","title":"x more")");
    // A tag line with an empty value does not change the current tag, so the continuation still
    // extends TI.
    QTest::addRow("empty value keeps the previous tag")
        << u"TI  - x\nAB  - \n      more\n"_s << one(R"("id":"<uuid>","title":"x more")");
    QTest::addRow("no space after the hyphen: ignored")
        << u"TI  -Title\nVI  - 3\n"_s << one(R"("id":"<uuid>","volume":"3")");
    // An unindented non-tag line is skipped, and the next continuation still goes to TI.
    QTest::addRow("unindented line is ignored, last tag kept")
        << u"TI  - x\ngarbage\n      tail\n"_s << one(R"("id":"<uuid>","title":"x tail")");
    QTest::addRow("continuation before any tag is ignored")
        << u"      orphan\nVI  - 3\n"_s << one(R"("id":"<uuid>","volume":"3")");
    // The continuation belongs to AB, which is not mapped, so it never reaches TI.
    QTest::addRow("continuation after an unused tag goes nowhere")
        << u"TI  - x\nAB  - abstract\n      more abstract\n"_s
        << one(R"("id":"<uuid>","title":"x")");
    // LID gives the DOI only when no AID has a [doi] marker, and the DOI wins over the PMID as the
    // id.
    QTest::addRow("LID gives the DOI when no AID does")
        << u"AID - S1 [pii]\nLID - 10.2/l [doi]\nPMID- 9\n"_s
        << one(R"("DOI":"10.2/l","id":"10.2/l")");
    QTest::addRow("DOI marker is case-sensitive")
        << u"AID - 10.1/x [DOI]\nPMID- 9\n"_s << one(R"("id":"pmid:9")");
    // Every [doi] marker is removed; the empty DOI that is left still fills the id.
    QTest::addRow("every marker removed, even if nothing is left")
        << u"AID - [doi]\n"_s << one(R"("DOI":"","id":"")");
    // The year is read only when the first word of DP is a whole number, as in "2019 Mar 5" or
    // "-44 BC"; "Spring" and "2019-2020" are not.
    QTest::addRow("year from a season is not read")
        << u"DP  - Spring 2020\n"_s << one(R"("id":"<uuid>")");
    QTest::addRow("year range is not read") << u"DP  - 2019-2020\n"_s << one(R"("id":"<uuid>")");
    QTest::addRow("plain year") << u"DP  - 2021\n"_s
                                << one(R"("id":"<uuid>","issued":{"date-parts":[[2021]]})");
    // In a short form the last word is the given name and the rest the family name; a single word
    // becomes a literal.
    QTest::addRow("short author forms")
        << u"AU  - Doe JA\nAU  - van der Berg A\nAU  - Plato\nAU  - WHO Collaborative Group\n"_s
        << one(R"("id":"<uuid>","author":[{"family":"Doe","given":"JA"},
            {"family":"van der Berg","given":"A"},{"literal":"Plato"},
            {"family":"WHO Collaborative","given":"Group"}])");
    QTest::addRow("no author lines, no author key")
        << u"TI  - x\n"_s << one(R"("id":"<uuid>","title":"x")");
    QTest::addRow("JT wins over TA")
        << u"TA  - Abbr\nJT  - Full\n"_s << one(R"("id":"<uuid>","container-title":"Full")");
    QTest::addRow("TA alone") << u"TA  - Abbr\n"_s
                              << one(R"("id":"<uuid>","container-title":"Abbr")");
    // Only the first value of a repeated tag is used.
    QTest::addRow("first value counts")
        << u"TI  - First\nTI  - Second\nVI  - 1\nVI  - 2\n"_s
        << one(R"("id":"<uuid>","title":"First","volume":"1")");
    // A record of unmapped tags still gives an item with a generated id.
    QTest::addRow("record with unused tags only")
        << u"OWN - NLM\nSTAT- MEDLINE\n"_s << one(R"("id":"<uuid>")");
    QTest::addRow("empty text") << QString() << QByteArray("[]");
}

void TestNbibReader::records()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QList<CslItem> items = parseNbib(text);
    testitems::compareItems(items, expected);
    QVERIFY(testitems::yearsAreIntegers(items));
}

// Each "      w" loses its six spaces and is joined with a single space, so the title ends as
// "start" followed by 100 000 " w".
void TestNbibReader::manyContinuationLines()
{
    QString text = u"PMID- 1\nTI  - start\n"_s;
    QString expected = u"start"_s;
    for (int i = 0; i < 100'000; ++i) {
        text += u"      w\n"_s;
        expected += u" w"_s;
    }
    const QList<CslItem> items = parseNbib(text);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0][u"title"_s].toString(), expected);
}

// Each tag maps to all its values in order. "T." loses its period, both [doi] markers go and the
// value is trimmed, "-44 BC" gives -44, the third part of "Doe, John, Jr" is dropped, and since
// FAU exists, AU is not used.
void TestNbibReader::tagsToCsl()
{
    const QHash<QString, QStringList> tags{
        {u"TI"_s, {u"T."_s}},
        {u"AID"_s, {u"x [pii]"_s, u" 10.5/a [doi] [doi]"_s}},
        {u"DP"_s, {u"-44 BC"_s}},
        {u"FAU"_s, {u"Doe, John, Jr"_s, u"Aristotle"_s}},
        {u"AU"_s, {u"Doe J"_s}}};
    testitems::compareItems({nbibToCsl(tags)}, one(R"("title":"T","DOI":"10.5/a","id":"10.5/a",
        "issued":{"date-parts":[[-44]]},
        "author":[{"family":"Doe","given":"John"},{"literal":"Aristotle"}])"));
    // A FAU tag without values hides AU and writes no author.
    testitems::compareItems({nbibToCsl({{u"FAU"_s, {}}, {u"AU"_s, {u"Doe J"_s}}})},
                            one(R"("id":"<uuid>")"));
}

QTEST_APPLESS_MAIN(TestNbibReader)
#include "tst_nbibreader.moc"
