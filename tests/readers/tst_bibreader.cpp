/*
 * Tests the BibTeX reader by giving text to parseBib and comparing the items it returns, as
 * compact JSON, with expected JSON in which a generated canonical UUID id is written "<uuid>". The
 * rows of entries_data set which fields are read, how values are cleaned and when an entry yields
 * no item; entries also checks that each issued year is a JSON integer. longInputsStayExact feeds
 * multi-megabyte inputs that must give the same fields as short ones. fieldsToCsl calls
 * bibFieldsToCsl on a ready field map, with no text scanning. QTEST_APPLESS_MAIN runs it all
 * without an application object.
 */
#include "readers/BibReader.h"

#include "TestItems.h"

#include <QtTest>

using namespace veltrane;
using namespace Qt::StringLiterals;

// Each _data slot fills the rows that QFETCH reads in the slot of the same name, which runs once
// per row.
class TestBibReader : public QObject
{
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void longInputsStayExact_data();
    void longInputsStayExact();
    void fieldsToCsl();
};

namespace {

// A complete article: the inner braces of the title are expected to vanish while their words stay,
// the authors split at the semicolon, and the doi serves as the id too.
const QString FullEntry = uR"(@article{doe2020,
  author = {Doe, John; Smith, Jane},
  title = {The {DNA} of {Things}},
  journal = {J. Test},
  year = {2020},
  volume = {12},
  number = {3},
  pages = {100--110},
  doi = {10.1000/xyz}
}
)"_s;

} // namespace

// Both sides are re-serialised through QJsonObject, which keeps its keys sorted, so the key order
// written in these expected strings does not matter. Every entry kind in these rows, inproceedings
// or string included, gives the type "article-journal".
void TestBibReader::entries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::addRow("full entry") << FullEntry << QByteArray(R"([{"type":"article-journal",
        "DOI":"10.1000/xyz","id":"10.1000/xyz","title":"The DNA of Things",
        "container-title":"J. Test","issued":{"date-parts":[[2020]]},"volume":"12","issue":"3",
        "page":"100--110","author":[{"family":"Doe","given":"John"},
        {"family":"Smith","given":"Jane"}]}])");
    // Only a semicolon separates names. Within one name, the text before the first comma is the
    // family name and the text up to the next comma is the given name, so "Jane" is dropped.
    QTest::addRow("and does not separate names")
        << u"@article{k, author = {Doe, John and Smith, Jane}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>",
            "author":[{"family":"Doe","given":"John and Smith"}]}])");
    // Only braced values are read, so the quoted title and the bare year leave volume alone.
    QTest::addRow("quoted and bare values are not read")
        << u"@article{k, title = \"Quoted\", year = 2019, volume = {4}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","volume":"4"}])");
    // A pair nested two deep makes the title unreadable, but the scan resumes and still finds the
    // year.
    QTest::addRow("two nesting levels skip only that field")
        << u"@article{k, title = {The {{DNA}} story}, year = {2020}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>",
            "issued":{"date-parts":[[2020]]}}])");
    // Field names match in any case, and the later field replaces the earlier one.
    QTest::addRow("later field of any case replaces")
        << u"@article{k, Title = {One}, TITLE = {Two}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"Two"}])");
    // A year with anything but digits after an optional sign gives no "issued" key. The "+2020"
    // row below shows that a sign is accepted.
    QTest::addRow("year with a letter") << u"@article{k, year = {2020a}}"_s
                                        << QByteArray(R"([{"type":"article-journal","id":"<uuid>"}])");
    QTest::addRow("year with words") << u"@article{k, year = {c. 1999}}"_s
                                     << QByteArray(R"([{"type":"article-journal","id":"<uuid>"}])");
    QTest::addRow("year with plus sign")
        << u"@article{k, year = {+2020}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","issued":{"date-parts":[[2020]]}}])");
    // The journal field, even when empty, takes the container title ahead of booktitle.
    QTest::addRow("empty journal wins over booktitle")
        << u"@inproceedings{k, booktitle = {Book}, journal = {}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","container-title":""}])");
    QTest::addRow("booktitle without journal")
        << u"@inproceedings{k, booktitle = {Book}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","container-title":"Book"}])");
    // The doi is kept exactly as written, resolver address included, and is copied into the id.
    QTest::addRow("doi kept with its resolver address")
        << u"@article{k, doi = {https://doi.org/10.1/x}}"_s
        << QByteArray(R"([{"type":"article-journal","DOI":"https://doi.org/10.1/x",
            "id":"https://doi.org/10.1/x"}])");
    // A doi of spaces is trimmed to empty, and it still fills the id, so no UUID is generated.
    QTest::addRow("empty doi is an empty id")
        << u"@article{k, doi = {  }}"_s
        << QByteArray(R"([{"type":"article-journal","DOI":"","id":""}])");
    // Only the braces are removed, so the accent command stays as text. The doubled backslash in
    // the JSON stands for one backslash.
    QTest::addRow("braces removed, LaTeX kept")
        << u"@article{k, author = {Ren{\\'e}, Jean}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>",
            "author":[{"family":"Ren\\'e","given":"Jean"}]}])");
    // Only the ends are trimmed: the inner newline and indentation stay, and the final newline
    // goes.
    QTest::addRow("inner line break and indentation kept")
        << u"@article{k, title = {First line\n    second line\n}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>",
            "title":"First line\n    second line"}])");
    // An "@" ends the entry even inside a value, so the note, which is cut off, and the year after
    // it are lost.
    QTest::addRow("at sign ends the entry")
        << u"@article{k, title = {T}, note = {mail a@b.fr}, year = {2020}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"T"}])");
    // An entry gives an item only when at least one braced field is found in it, known or not.
    // Here the "@" cuts the note, so no field is found.
    QTest::addRow("at sign before any field skips the entry")
        << u"@article{k, note = {mail a@b.fr}, year = {2020}}"_s << QByteArray("[]");
    // "jan" is such a field, so an item appears with only its type and a generated id.
    QTest::addRow("string macro is an entry")
        << u"@string{jan = {January}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>"}])");
    // A preamble holds a quoted value and no braced field, so it gives no item.
    QTest::addRow("preamble with a quoted text yields nothing")
        << u"@preamble{\"\\newcommand{\\noop}[1]{}\"}"_s << QByteArray("[]");
    // An entry runs to the next "@" or to the end of the text. The title in the trailing free text
    // is read as part of it and, being later, replaces "Mine".
    QTest::addRow("free text after the last entry belongs to it")
        << u"@article{k, title = {Mine}}\nComment: title = {Other}\n"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"Other"}])");
    // A blank author writes an empty list rather than leaving the key out.
    QTest::addRow("blank author gives an empty list")
        << u"@article{k, author = {  }}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","author":[]}])");
    QTest::addRow("empty text") << QString() << QByteArray("[]");
    QTest::addRow("text without at sign") << u"title = {x}"_s << QByteArray("[]");
    // "@ {" has no word, "@article (" has a parenthesis instead of a brace, and "@{" has no word,
    // so none of them starts an entry.
    QTest::addRow("at sign needs a word and a brace")
        << u"@ {x = {1}} @article (k, title = {2}) @{title = {3}}"_s << QByteArray("[]");
    // k3 has no braced field, so it gives no item, and the other two keep only their own fields.
    QTest::addRow("entries in file order, each with its own fields")
        << u"@a{k1, title = {One}}\n@b{k2, volume = {2}}\n@c{k3, nothing here}\n"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"One"},
            {"type":"article-journal","id":"<uuid>","volume":"2"}])");
    // A field name must stand on its own: "subtitle" and "title_x" are other, unmapped names.
    QTest::addRow("a name glued to a longer word is another field")
        << u"@article{k, subtitle = {S}, title_x = {X}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>"}])");
    // Fields need no comma or space between them.
    QTest::addRow("fields without separators between them")
        << u"@article{k,title={A}year={1999}volume={3}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"A",
            "issued":{"date-parts":[[1999]]},"volume":"3"}])");
    // The accented letter joins the name, giving an unknown "étitle", so only the later title
    // counts.
    QTest::addRow("unicode letters belong to the name")
        << u"@article{k, \u00E9title = {No}, title = {Yes}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"Yes"}])");
    // Any Unicode white space, no-break and em spaces included, may surround the equals sign.
    QTest::addRow("white space of any kind around the equals sign")
        << u"@article{k, title\u00A0\t=\n\u2003{Spaced}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"Spaced"}])");
    // The braces are removed first and the result is then trimmed, so the CR LF, the space and the
    // line separator left around "A" all go.
    QTest::addRow("value trimmed of breaks after braces go")
        << u"@article{k, title = {\r\n {A}\u2028}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"A"}])");
    // A brace left open makes that field unreadable but does not swallow the later year.
    QTest::addRow("unclosed value does not hide the next field")
        << u"@article{k, title = {never {closed, year = {2001}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>",
            "issued":{"date-parts":[[2001]]}}])");
}

// The compact text comparison alone need not tell an integer year from a double one, so the type
// of each year is checked separately.
void TestBibReader::entries()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QList<CslItem> items = parseBib(text);
    testitems::compareItems(items, expected);
    QVERIFY(testitems::yearsAreIntegers(items));
}

// Shapes that a naive scan handles in quadratic time or with an exhausted backtracking stack;
// the fields found must not change.
void TestBibReader::longInputsStayExact_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // Two million letters with no equals sign come before a real field, which must still be found
    // after the space.
    const QString longWord(2'000'000, u'a');
    QTest::addRow("long word without equals sign")
        << u"@article{k, "_s + longWord + u" title = {After}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":"After"}])");
    // The long word and "title" form one long, unknown name, so only volume is read.
    QTest::addRow("long word ending in a field name")
        << u"@article{k, "_s + longWord + u"title = {Glued}, volume = {1}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","volume":"1"}])");

    // 300 000 "{x}" pairs lose their braces, so the expected title is 300 000 letters "x".
    QString pairs;
    for (int i = 0; i < 300'000; ++i)
        pairs += u"{x}"_s;
    QString plainPairs;
    for (int i = 0; i < 300'000; ++i)
        plainPairs += u"x"_s;
    QTest::addRow("value with many brace pairs")
        << u"@article{k, title = {"_s + pairs + u"}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","title":")")
               + plainPairs.toUtf8() + QByteArray(R"("}])");

    // A three-million-character value must come through unchanged.
    const QString longValue(3'000'000, u'v');
    QTest::addRow("long braced value")
        << u"@article{k, volume = {"_s + longValue + u"}}"_s
        << QByteArray(R"([{"type":"article-journal","id":"<uuid>","volume":")")
               + longValue.toUtf8() + QByteArray(R"("}])");
}

void TestBibReader::longInputsStayExact()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    testitems::compareItems(parseBib(text), expected);
}

// bibFieldsToCsl takes lower-case field names. The year "-12" gives -12, so a minus sign is
// accepted, and publisher is not mapped. journal wins over booktitle, and a name without a comma
// becomes a literal. An empty map gives only the type and a fresh UUID id.
void TestBibReader::fieldsToCsl()
{
    QHash<QString, QString> fields{{u"doi"_s, u"10.1/a"_s},     {u"title"_s, u"T"_s},
                                   {u"journal"_s, u"J"_s},      {u"booktitle"_s, u"B"_s},
                                   {u"year"_s, u"-12"_s},       {u"volume"_s, u"1"_s},
                                   {u"number"_s, u"2"_s},       {u"pages"_s, u"3--4"_s},
                                   {u"author"_s, u"A, B; C"_s}, {u"publisher"_s, u"P"_s}};
    testitems::compareItems({bibFieldsToCsl(fields)}, QByteArray(R"([{"type":"article-journal",
        "DOI":"10.1/a","id":"10.1/a","title":"T","container-title":"J",
        "issued":{"date-parts":[[-12]]},"volume":"1","issue":"2","page":"3--4",
        "author":[{"family":"A","given":"B"},{"literal":"C"}]}])"));
    testitems::compareItems({bibFieldsToCsl({})},
                            QByteArray(R"([{"type":"article-journal","id":"<uuid>"}])"));
}

QTEST_APPLESS_MAIN(TestBibReader)
#include "tst_bibreader.moc"
