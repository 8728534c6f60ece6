/*
 * Checks the RIS reader. parseRis turns text into CSL items that testitems::compareItems matches
 * against expected JSON, and risFieldsToCsl is checked separately with a ready map of tag values.
 * The rows pin down which lines count as tags, how records end, and how continuation lines and
 * repeated tags are joined. They also cover how year, pages, DOI, container title and authors are
 * taken from the tags. A record with a DOI uses it as its id, and the expected texts write
 * "<uuid>" for every other id.
 */
#include "readers/RisReader.h"

#include "TestItems.h"

#include <QtTest>

using namespace veltrane;
using namespace Qt::StringLiterals;

class TestRisReader : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void lineEndingsGiveTheSameItems_data();
    void lineEndingsGiveTheSameItems();
    void resolverPrefixes();
    void repeatedTagsAndLongLines();
    void fieldsToCsl();
};

namespace {

// One record that uses a continuation line, repeated AU tags, a slashed date, a page range and a
// DOI behind a resolver prefix.
const QString FullRecord = u"TY  - JOUR\n"
                           "AU  - Doe, John\n"
                           "AU  - Smith, Jane\n"
                           "TI  - A title\n"
                           "  continued here\n"
                           "PY  - 2021/05/03\n"
                           "JO  - Journal\n"
                           "SP  - 5\n"
                           "EP  - 9\n"
                           "DO  - https://doi.org/10.1/abc\n"
                           "ER  - \n"_s;

// The continuation joins the title with a space, only the year of the date is kept and the pages
// join with an en dash. The DOI, stripped of its prefix, is also the id.
const QByteArray FullItem = R"({"type":"article-journal","DOI":"10.1/abc","id":"10.1/abc",
    "title":"A title continued here","container-title":"Journal",
    "issued":{"date-parts":[[2021]]},"page":"5–9",
    "author":[{"family":"Doe","given":"John"},{"family":"Smith","given":"Jane"}]})";

// Every expected item here has type article-journal, even for records with no TY line.
QByteArray one(const char *members)
{
    return QByteArray(R"([{"type":"article-journal",)") + members + "}]";
}

} // namespace

void TestRisReader::records_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::addRow("full record") << FullRecord << "[" + FullItem + "]";
    // ER ends a record even without the space after the hyphen that other tags need.
    QTest::addRow("ER without trailing space ends the record")
        << u"TI  - One\nER  -\nTI  - Two\n"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"One"},
            {"type":"article-journal","id":"<uuid>","title":"Two"}])");
    // Any line starting with ER ends the record and the rest of that line is dropped, so the VL
    // line opens a second record.
    QTest::addRow("continuation starting with ER ends the record")
        << u"TI  - Enterprise\nERP systems\nVL  - 3\n"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"Enterprise"},
            {"type":"article-journal","id":"<uuid>","volume":"3"}])");
    // Unlike ER, N1 without the trailing space is not a tag, so the line joins the title.
    QTest::addRow("tag without space after the hyphen continues")
        << u"TI  - Title\nN1  -\n"_s << one(R"("id":"<uuid>","title":"Title N1  -")");
    QTest::addRow("separator inside the value")
        << u"TI  - A  - B\n"_s << one(R"("id":"<uuid>","title":"A  - B")");
    QTest::addRow("lower-case tag continues")
        << u"TI  - T\nab  - text\n"_s << one(R"("id":"<uuid>","title":"T ab  - text")");
    QTest::addRow("five-character tag continues")
        << u"TI  - T\nABCDE  - x\n"_s << one(R"("id":"<uuid>","title":"T ABCDE  - x")");
    // Tags are counted in user-perceived characters and may be digits or upper-case letters,
    // accented or not. Five characters, lower case or a blank tag make a continuation instead.
    QTest::addRow("digit tag is a tag")
        << u"TI  - T\n12  - x\n  more\n"_s << one(R"("id":"<uuid>","title":"T")");
    QTest::addRow("four accented characters make a tag")
        << u"TI  - T\n\u00C9\u00C9\u00C9\u00C9  - x\n"_s << one(R"("id":"<uuid>","title":"T")");
    QTest::addRow("combining marks do not lengthen a tag")
        << u"TI  - T\nE\u0301E\u0301E\u0301E\u0301  - x\n"_s << one(R"("id":"<uuid>","title":"T")");
    QTest::addRow("lower-case accented tag continues")
        << u"TI  - T\n\u00E9  - x\n"_s << one(R"("id":"<uuid>","title":"T \u00e9  - x")");
    // A continuation is trimmed and joined with one space, so "    - x" adds "- x" to the title.
    QTest::addRow("blank tag continues")
        << u"TI  - T\n    - x\n"_s << one(R"("id":"<uuid>","title":"T - x")");
    QTest::addRow("repeated tag joined")
        << u"TI  - First\nTI  - Second\n"_s << one(R"("id":"<uuid>","title":"First; Second")");
    // The year is read as an integer from the first four user-perceived characters and is 0 when
    // they do not form one. For example, "1999///" gives 1999 and "20" gives 20, while "n.d." and
    // an empty value give 0.
    QTest::addRow("unreadable year is 0")
        << u"PY  - n.d.\n"_s << one(R"("id":"<uuid>","issued":{"date-parts":[[0]]})");
    QTest::addRow("empty year is 0")
        << u"PY  - \n"_s << one(R"("id":"<uuid>","issued":{"date-parts":[[0]]})");
    QTest::addRow("Y1 with slashes")
        << u"Y1  - 1999///\n"_s << one(R"("id":"<uuid>","issued":{"date-parts":[[1999]]})");
    QTest::addRow("two-digit year")
        << u"PY  - 20\n"_s << one(R"("id":"<uuid>","issued":{"date-parts":[[20]]})");
    // The combining mark belongs to the fourth character, so the four are "199" plus a marked 9,
    // which is not an integer, and the year is 0.
    QTest::addRow("mark on the fourth character spoils the year")
        << u"PY  - 1999\u0301\n"_s << one(R"("id":"<uuid>","issued":{"date-parts":[[0]]})");
    // PY is preferred over Y1 whatever their order, and likewise JF over T2 below.
    QTest::addRow("PY wins over Y1")
        << u"Y1  - 1999\nPY  - 2001\n"_s << one(R"("id":"<uuid>","issued":{"date-parts":[[2001]]})");
    QTest::addRow("start page alone") << u"SP  - 5\n"_s << one(R"("id":"<uuid>","page":"5")");
    // An end page alone gives no page, while fieldsToCsl shows that an SP which is present but
    // empty still gives one.
    QTest::addRow("end page alone") << u"EP  - 9\n"_s << one(R"("id":"<uuid>")");
    QTest::addRow("DOI without resolver prefix")
        << u"DO  - doi:10.1/x\n"_s << one(R"("DOI":"doi:10.1/x","id":"doi:10.1/x")");
    // An empty DO still hides the DOI tag, so the record gets no DOI and a generated id.
    QTest::addRow("empty DO hides DOI")
        << u"DO  - \nDOI  - 10.1/y\n"_s << one(R"("id":"<uuid>")");
    QTest::addRow("DOI tag when DO is absent")
        << u"DOI  - http://dx.doi.org/10.1/y\n"_s << one(R"("DOI":"10.1/y","id":"10.1/y")");
    // A prefix from doiResolverPrefixes is removed once and only in its exact case; a value that
    // was only the prefix leaves no DOI.
    QTest::addRow("prefix alone leaves nothing")
        << u"DO  - https://doi.org/\n"_s << one(R"("id":"<uuid>")");
    QTest::addRow("prefix is case-sensitive")
        << u"DO  - HTTPS://doi.org/10.1/z\n"_s
        << one(R"("DOI":"HTTPS://doi.org/10.1/z","id":"HTTPS://doi.org/10.1/z")");
    QTest::addRow("only one prefix removed")
        << u"DO  - https://doi.org/https://doi.org/10.1/z\n"_s
        << one(R"("DOI":"https://doi.org/10.1/z","id":"https://doi.org/10.1/z")");
    QTest::addRow("container from JF then T2")
        << u"T2  - Series\nJF  - Full\n"_s << one(R"("id":"<uuid>","container-title":"Full")");
    QTest::addRow("title from T1") << u"T1  - Primary\n"_s
                                   << one(R"("id":"<uuid>","title":"Primary")");
    QTest::addRow("A1 authors, empty list still written")
        << u"A1  -  \n"_s << one(R"("id":"<uuid>","author":[])");
    QTest::addRow("lines before the first tag are ignored")
        << u"Exported from somewhere\n\nTI  - T\n"_s << one(R"("id":"<uuid>","title":"T")");
    QTest::addRow("type-only record, then a lone ER")
        << u"TY  - JOUR\nER  - \nER  - \n"_s << one(R"("id":"<uuid>")");
    QTest::addRow("record without ER") << u"VL  - 4"_s << one(R"("id":"<uuid>","volume":"4")");
    QTest::addRow("blank lines do not end the record")
        << u"TI  - T\n\n \t\nVL  - 4\n"_s << one(R"("id":"<uuid>","title":"T","volume":"4")");
    // N2 maps to no CSL field, so its continuation is dropped as well.
    QTest::addRow("continuation after an unused tag goes nowhere")
        << u"TI  - T\nN2  - Abstract\n  more abstract\n"_s << one(R"("id":"<uuid>","title":"T")");
    QTest::addRow("values trimmed of blanks")
        << u"TI  - \u00A0Spaced\t \n"_s << one(R"("id":"<uuid>","title":"Spaced")");
    QTest::addRow("empty text") << QString() << QByteArray("[]");
    // The byte-order mark becomes part of the first tag, so the line is not TI; the record is
    // still emitted without a title.
    QTest::addRow("byte-order mark glued to a tag makes another tag")
        << u"\uFEFFTI  - T\n"_s << one(R"("id":"<uuid>")");
}

void TestRisReader::records()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QList<CslItem> items = parseRis(text);
    testitems::compareItems(items, expected);
    QVERIFY(testitems::yearsAreIntegers(items));
}

void TestRisReader::lineEndingsGiveTheSameItems_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::addRow("CR LF") << u"\r\n"_s;
    QTest::addRow("CR") << u"\r"_s;
    QTest::addRow("LF") << u"\n"_s;
}

void TestRisReader::lineEndingsGiveTheSameItems()
{
    QFETCH(QString, lineEnd);
    QString text = FullRecord;
    // Each LF in the fixture becomes the row's line ending, and two copies back to back must give
    // the same two items as the LF version.
    text.replace(u'\n', lineEnd);
    testitems::compareItems(parseRis(text + text), "[" + FullItem + "," + FullItem + "]");
}

void TestRisReader::resolverPrefixes()
{
    QCOMPARE(doiResolverPrefixes(),
             QStringList({u"https://doi.org/"_s, u"http://doi.org/"_s, u"https://dx.doi.org/"_s,
                          u"http://dx.doi.org/"_s}));
}

// A hundred thousand authors and a very long line must come out whole.
void TestRisReader::repeatedTagsAndLongLines()
{
    QString text = u"TY  - JOUR\n"_s;
    for (int i = 0; i < 100'000; ++i)
        text += u"AU  - Name%1, Given\n"_s.arg(i);
    const QString longTitle(5'000'000, u'x');
    text += u"TI  - "_s + longTitle + u"\nER  - \n"_s;
    const QList<CslItem> items = parseRis(text);
    QCOMPARE(items.size(), 1);
    const QJsonArray authors = items[0][u"author"_s].toArray();
    QCOMPARE(authors.size(), 100'000);
    QCOMPARE(authors.last()[u"family"_s].toString(), u"Name99999"_s);
    QCOMPARE(items[0][u"title"_s].toString(), longTitle);
}

void TestRisReader::fieldsToCsl()
{
    // AU is split on "; " into a literal and a named author. PY "-200 BC" gives -200 from its
    // first four characters "-200", and an empty SP with EP 9 still gives "–9".
    const QHash<QString, QString> tags{{u"DO"_s, u"https://dx.doi.org/10.9/q"_s},
                                       {u"TI"_s, u"T"_s},
                                       {u"PY"_s, u"-200 BC"_s},
                                       {u"SP"_s, u""_s},
                                       {u"EP"_s, u"9"_s},
                                       {u"AU"_s, u"Plato; Doe, J"_s}};
    testitems::compareItems({risFieldsToCsl(tags)}, one(R"("DOI":"10.9/q","id":"10.9/q",
        "title":"T","issued":{"date-parts":[[-200]]},"page":"–9",
        "author":[{"literal":"Plato"},{"family":"Doe","given":"J"}])"));
}

QTEST_APPLESS_MAIN(TestRisReader)
#include "tst_risreader.moc"
