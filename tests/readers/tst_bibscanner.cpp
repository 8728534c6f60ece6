/*
 * Tests where BibScanner finds entries and fields. scannerLayout gives each entry's span with its
 * fields' name and value spans, relative to that entry, and render turns them into "@" and
 * "name=[value]" strings for comparison with each row's list. Each layout is also checked against
 * patternLayout, the reference built on the ICU pattern: through describeLayout text for ordinary
 * rows, and by direct equality for the huge hostile inputs that the reference can read.
 * samplesAgreeWithPatterns does the same for the repository's .bib sample files.
 */
#include "readers/BibScanner.h"

#include "BibPatternReference.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace veltrane;
using namespace veltrane::reference;
using namespace Qt::StringLiterals;

// Where the BibTeX scanner finds entries and fields, compared with what ICU's original field
// pattern finds on the same text.
class TestBibScanner : public QObject
{
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void hostileShapes_data();
    void hostileShapes();
    void samplesAgreeWithPatterns();
};

namespace {

// "@" for each entry, then "name=[raw value]" for each of its fields.
QStringList render(QStringView text, const QList<BibEntryLayout> &layout)
{
    QStringList out;
    for (const BibEntryLayout &entry : layout) {
        out += u"@"_s;
        // Field offsets count from the entry's start, so they are sliced out of entryText, not out
        // of the whole text. Values stay raw, inner braces included.
        const QStringView entryText = text.sliced(entry.start, entry.end - entry.start);
        for (const BibScanner::FieldMatch &field : entry.fields) {
            out +=
                entryText.sliced(field.nameStart, field.nameEnd - field.nameStart).toString() +
                u"=["_s +
                entryText.sliced(field.valueStart, field.valueEnd - field.valueStart).toString() +
                u"]"_s;
        }
    }
    return out;
}

QString repeated(const QString &unit, int count)
{
    return unit.repeated(count);
}

} // namespace

// Each row lists the raw fields the scanner must report; fields() also requires the same layout
// from the pattern reference.
void TestBibScanner::fields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::addRow("one level of inner pairs")
        << u"@a{k, title = {The {DNA} of {Things}}}"_s
        << QStringList{u"@"_s, u"title=[The {DNA} of {Things}]"_s};
    // A pair nested two deep leaves the title unmatched, and the scan resumes to find the year.
    QTest::addRow("two nesting levels skip only that field")
        << u"@a{k, title = {The {{DNA}} story}, year = {2020}}"_s
        << QStringList{u"@"_s, u"year=[2020]"_s};
    QTest::addRow("inner pair opened twice") << u"@a{k, title = {a {b {c} d} e}, volume = {1}}"_s
                                             << QStringList{u"@"_s, u"volume=[1]"_s};
    QTest::addRow("unclosed value does not hide the next field")
        << u"@a{k, title = {never {closed, year = {2001}}"_s
        << QStringList{u"@"_s, u"year=[2001]"_s};
    // The value ends at its first unmatched closing brace. The year after the entry's closing
    // brace still counts, because the entry runs to the next "@" or to the end.
    QTest::addRow("extra closing brace ends the value")
        << u"@a{k, title = {A}}, year = {1}"_s
        << QStringList{u"@"_s, u"title=[A]"_s, u"year=[1]"_s};
    // A stray closing brace ends the value at "a ", and " b}" is not a field.
    QTest::addRow("stray closing brace inside")
        << u"@a{k, title = {a } b}"_s << QStringList{u"@"_s, u"title=[a ]"_s};
    QTest::addRow("empty value and empty inner pair")
        << u"@a{k, title = {}, note = {{}}}"_s
        << QStringList{u"@"_s, u"title=[]"_s, u"note=[{}]"_s};
    // A backslash escapes nothing, so "\{x\}" is an ordinary inner pair.
    QTest::addRow("backslash escapes nothing")
        << u"@a{k, title = {50\\% of \\{x\\}}, year = {3}}"_s
        << QStringList{u"@"_s, u"title=[50\\% of \\{x\\}]"_s, u"year=[3]"_s};
    QTest::addRow("accent command in an inner pair")
        << u"@a{k, author = {Ren{\\'e}, Jean}}"_s
        << QStringList{u"@"_s, u"author=[Ren{\\'e}, Jean]"_s};
    // A quoted value is not a field even when it holds braces.
    QTest::addRow("quoted and bare values are not fields")
        << u"@a{k, title = \"Quoted {x}\", year = 2019, volume = {4}}"_s
        << QStringList{u"@"_s, u"volume=[4]"_s};
    QTest::addRow("quotes inside a braced value")
        << u"@a{k, title = {a \"b\" c}}"_s << QStringList{u"@"_s, u"title=[a \"b\" c]"_s};
    // A value closed on the last character counts. In the three rows after it, an open value, an
    // open inner pair or a trailing equals sign give an entry with no fields.
    QTest::addRow("value closed at the very end")
        << u"@a{k, title = {x}"_s << QStringList{u"@"_s, u"title=[x]"_s};
    QTest::addRow("value open at the end") << u"@a{k, title = {open"_s << QStringList{u"@"_s};
    QTest::addRow("inner pair open at the end") << u"@a{k, title = {a {b"_s << QStringList{u"@"_s};
    QTest::addRow("equals sign at the end") << u"@a{k, title ="_s << QStringList{u"@"_s};
    // "{B}" has no name and is skipped; fields need no separator.
    QTest::addRow("fields glued together")
        << u"@a{k,title={A}year={1999}{B}c={C}}"_s
        << QStringList{u"@"_s, u"title=[A]"_s, u"year=[1999]"_s, u"c=[C]"_s};
    // The scanner reports every name, so "subtitle" and "x_title" appear here, while the reader
    // test shows that they map to nothing.
    QTest::addRow("name glued to a longer word")
        << u"@a{k, subtitle = {S}, x_title = {X}}"_s
        << QStringList{u"@"_s, u"subtitle=[S]"_s, u"x_title=[X]"_s};
    // Line separator, next line and vertical tab count as white space too.
    QTest::addRow("white space of every kind around the equals sign")
        << u"@a{k, title\u00A0\t=\n\u2003\u2028\u0085\u000B{S}}"_s
        << QStringList{u"@"_s, u"title=[S]"_s};
    // Zero-width space, U+001C and U+180E are not white space, so no name reaches its equals sign
    // and no field is found.
    QTest::addRow("look-alike spaces are not white space")
        << u"@a{k, title\u200B= {x}, volume\u001C= {y}, issue\u180E= {z}}"_s << QStringList{u"@"_s};
    // Names may hold letters, combining marks, a zero-width non-joiner and a letter beyond the
    // first plane.
    QTest::addRow("names of letters, marks and joiners from every plane")
        << u"@a{k, \u00E9t\u0301\u200Cd\U00010400e = {v}}"_s
        << QStringList{u"@"_s, u"\u00E9t\u0301\u200Cd\U00010400e=[v]"_s};
    // The emoji is not a name character, so the name starts after it.
    QTest::addRow("a symbol outside the first plane ends the name")
        << u"@a{k, x\U0001F600title = {v}}"_s << QStringList{u"@"_s, u"title=[v]"_s};
    // The lone high surrogate is not part of the name. Lone surrogates inside a value are kept as
    // they are.
    QTest::addRow("lone surrogates in names and values")
        << u"@a{k, \xD801title = {a\xDC00{\xD801}}}"_s
        << QStringList{u"@"_s, u"title=[a\xDC00{\xD801}]"_s};
    QTest::addRow("at sign ends the entry, even inside a value")
        << u"@a{k, title = {T}, note = {a@b.fr}, year = {2020}}"_s
        << QStringList{u"@"_s, u"title=[T]"_s};
    // Text before the first "@" is ignored, "@ {" has no word, and the bare "@c{" at the end gives
    // no entry.
    QTest::addRow("entries in order, non-entries skipped")
        << u"x = {0} @a{k1, t = {1}} @ {y = {2}} @b{k2, u = {3}} @c{"_s
        << QStringList{u"@"_s, u"t=[1]"_s, u"@"_s, u"u=[3]"_s};
}

void TestBibScanner::fields()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const QList<BibEntryLayout> scanned = scannerLayout(text);
    QCOMPARE(render(text, scanned), expected);
    // Comparing describeLayout text rather than the layouts themselves makes a mismatch print
    // readably.
    QCOMPARE(describeLayout(text, scanned), describeLayout(text, patternLayout(text)));
}

// Shapes that cost ICU's pattern a backtracking frame per brace pair, or that a careless scan
// reads in quadratic time. `comparable` marks those the reference patterns read in reasonable
// time and memory.
void TestBibScanner::hostileShapes_data()
{
    // `expected` lists the raw fields. Each "{ab}c" unit is five characters, so a value of n units
    // is 500 000 characters long.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("comparable");

    const int n = 100'000;
    const QString pairs = repeated(u"{ab}c"_s, n);
    QTest::addRow("value of many brace pairs")
        << u"@a{k, title = {"_s + pairs + u"}}"_s
        << QStringList{u"@"_s, u"title=["_s + pairs + u"]"_s} << true;
    // The outer brace never closes, yet the year after the pairs is still found.
    QTest::addRow("many pairs never closed, then a field")
        << u"@a{k, title = {"_s + pairs + u", year = {1}"_s << QStringList{u"@"_s, u"year=[1]"_s}
        << true;
    QTest::addRow("many pairs at the end of the input")
        << u"@a{k, title = {"_s + pairs << QStringList{u"@"_s} << true;
    // 100 000 nested levels go far beyond one inner level, so the title is skipped and the year is
    // read.
    QTest::addRow("deeply nested braces") << u"@a{k, title = "_s + repeated(u"{"_s, n) + u"x"_s +
                                                 repeated(u"}"_s, n) + u", year = {2}"_s
                                          << QStringList{u"@"_s, u"year=[2]"_s} << true;
    // The first closing brace ends the value, and the rest are ignored.
    QTest::addRow("closing braces after a value") << u"@a{k, title = {a"_s + repeated(u"}"_s, n)
                                                  << QStringList{u"@"_s, u"title=[a]"_s} << true;
    // None of the 100 000 "a={" starts closes, so only the year is found.
    QTest::addRow("many unclosed field starts")
        << u"@a{k, "_s + repeated(u"a={"_s, n) + u", year = {3}"_s
        << QStringList{u"@"_s, u"year=[3]"_s} << true;
    // The outer value never closes, so each " b = {x}" inside it is a field of its own, which
    // gives n + 1 strings.
    QTest::addRow("names nested in one long value")
        << u"@a{k, a = {"_s + repeated(u" b = {x}"_s, n)
        << (QStringList{u"@"_s} + QStringList(n, u"b=[x]"_s)) << true;
    // These two rows are not comparable, so only the scanner reads the two-million-character word.
    QTest::addRow("long word, then a field")
        << u"@a{k, "_s + QString(2'000'000, u'w') + u" title = {After}}"_s
        << QStringList{u"@"_s, u"title=[After]"_s} << false;
    // The glued word and "title" make a single name two million and five characters long.
    QTest::addRow("long word ending in a field name")
        << u"@a{k, "_s + QString(2'000'000, u'w') + u"title = {Glued}}"_s
        << QStringList{u"@"_s, QString(2'000'000, u'w') + u"title=[Glued]"_s} << false;
}

void TestBibScanner::hostileShapes()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(bool, comparable);
    const QList<BibEntryLayout> scanned = scannerLayout(text);
    // QVERIFY reports only the failed expression, not the strings, which here run to millions of
    // characters.
    QVERIFY(render(text, scanned) == expected);
    if (comparable)
        QVERIFY(scanned == patternLayout(text));
}

// Every sample file of the repository reads the same as with the patterns.
void TestBibScanner::samplesAgreeWithPatterns()
{
    // The samples lie two levels above the test data directory, in the examples folder and the bib
    // fuzz seeds.
    const QDir root(QStringLiteral(VELTRANE_TEST_DATA "/../.."));
    const QStringList folders{u"examples"_s, u"fuzz/readers/seeds/bib"_s};
    int files = 0;
    for (const QString &folder : folders) {
        const QDir dir(root.filePath(folder));
        for (const QString &name : dir.entryList({u"*.bib"_s}, QDir::Files)) {
            QFile file(dir.filePath(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            const QString text = QString::fromUtf8(file.readAll());
            const QList<BibEntryLayout> scanned = scannerLayout(text);
            // Each sample must give at least one entry, so an empty scan cannot pass by matching
            // an empty reference layout.
            QVERIFY2(!scanned.isEmpty(), qPrintable(name));
            QCOMPARE(describeLayout(text, scanned), describeLayout(text, patternLayout(text)));
            ++files;
        }
    }
    // At least two files must be read, so a wrong root that finds nothing fails instead of
    // passing.
    QVERIFY(files >= 2);
}

QTEST_APPLESS_MAIN(TestBibScanner)
#include "tst_bibscanner.moc"
