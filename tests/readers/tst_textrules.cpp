/*
 * Checks the text helpers the readers share: which characters count as blanks or line breaks and
 * how trimming uses them, the strict integer rule, and counting user-perceived characters. It also
 * covers splitting author strings, fresh item ids, and whether BibScanner's hand-written word and
 * space sets match ICU's regex classes. Each data function lists inputs with expected results, and
 * its test function runs the helper on every row and compares.
 */
#include "readers/Authors.h"
#include "readers/BibScanner.h"
#include "readers/CslItem.h"
#include "readers/TextRules.h"

#include "TestItems.h"

#include <QSet>
#include <QtTest>

#include <unicode/regex.h>

using namespace veltrane;
using namespace Qt::StringLiterals;

class TestTextRules : public QObject
{
    Q_OBJECT

private slots:
    void characterClasses_data();
    void characterClasses();
    void trimming_data();
    void trimming();
    void integerRule_data();
    void integerRule();
    void userPerceivedCharacters_data();
    void userPerceivedCharacters();
    void authors_data();
    void authors();
    void itemIdsAreFreshCanonicalUuids();
    void scannerSetsAgreeWithIcuRegex();
};

void TestTextRules::characterClasses_data()
{
    // isBlank holds horizontal spaces, including no-break and ideographic ones. isBlankOrBreak
    // adds the line breaks, from line feed to the paragraph separator. Format characters such as
    // the zero width space and byte-order mark, and other control characters, are in neither.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("blank");
    QTest::addColumn<bool>("blankOrBreak");
    QTest::addRow("space") << 0x20 << true << true;
    QTest::addRow("tab") << 0x09 << true << true;
    QTest::addRow("no-break space") << 0xA0 << true << true;
    QTest::addRow("em space") << 0x2003 << true << true;
    QTest::addRow("ideographic space") << 0x3000 << true << true;
    QTest::addRow("line feed") << 0x0A << false << true;
    QTest::addRow("vertical tab") << 0x0B << false << true;
    QTest::addRow("form feed") << 0x0C << false << true;
    QTest::addRow("carriage return") << 0x0D << false << true;
    QTest::addRow("next line") << 0x85 << false << true;
    QTest::addRow("line separator") << 0x2028 << false << true;
    QTest::addRow("paragraph separator") << 0x2029 << false << true;
    QTest::addRow("zero width space (Cf)") << 0x200B << false << false;
    QTest::addRow("byte-order mark") << 0xFEFF << false << false;
    QTest::addRow("letter") << int('a') << false << false;
    QTest::addRow("unit separator") << 0x1F << false << false;
}

void TestTextRules::characterClasses()
{
    QFETCH(int, code);
    QFETCH(bool, blank);
    QFETCH(bool, blankOrBreak);
    QCOMPARE(isBlank(char16_t(code)), blank);
    QCOMPARE(isBlankOrBreak(char16_t(code)), blankOrBreak);
}

void TestTextRules::trimming_data()
{
    // Only the ends are trimmed. trimBlank stops at a line break, so "\n a \r\n" stays whole under
    // it, while trimBlankOrBreak reduces it to "a".
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("blankTrimmed");
    QTest::addColumn<QString>("breakTrimmed");
    QTest::addRow("inner spaces stay") << u" \ta  b\u00A0"_s << u"a  b"_s << u"a  b"_s;
    QTest::addRow("line breaks only go with the wider class")
        << u"\n a \r\n"_s << u"\n a \r\n"_s << u"a"_s;
    QTest::addRow("separators") << u"\u2028x\u2029"_s << u"\u2028x\u2029"_s << u"x"_s;
    QTest::addRow("all blank") << u" \u3000\t"_s << QString() << QString();
    QTest::addRow("empty") << QString() << QString() << QString();
}

void TestTextRules::trimming()
{
    QFETCH(QString, text);
    QFETCH(QString, blankTrimmed);
    QFETCH(QString, breakTrimmed);
    QCOMPARE(trimBlank(text).toString(), blankTrimmed);
    QCOMPARE(trimBlankOrBreak(text).toString(), breakTrimmed);
}

void TestTextRules::integerRule_data()
{
    // Accepted text is one optional sign followed only by ASCII digits, with leading zeros
    // allowed, across the whole qint64 range. Anything else, including a value one past either
    // limit, gives no value rather than a wrapped one.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isInteger");
    QTest::addColumn<qint64>("value");
    QTest::addRow("plain") << u"2020"_s << true << qint64(2020);
    QTest::addRow("plus") << u"+2020"_s << true << qint64(2020);
    QTest::addRow("minus") << u"-44"_s << true << qint64(-44);
    QTest::addRow("leading zeros") << u"0042"_s << true << qint64(42);
    QTest::addRow("largest") << u"9223372036854775807"_s << true
                             << std::numeric_limits<qint64>::max();
    QTest::addRow("smallest") << u"-9223372036854775808"_s << true
                              << std::numeric_limits<qint64>::min();
    QTest::addRow("overflow") << u"9223372036854775808"_s << false << qint64(0);
    QTest::addRow("negative overflow") << u"-9223372036854775809"_s << false << qint64(0);
    QTest::addRow("empty") << QString() << false << qint64(0);
    QTest::addRow("lone sign") << u"-"_s << false << qint64(0);
    QTest::addRow("two signs") << u"+-1"_s << false << qint64(0);
    QTest::addRow("trailing letter") << u"2020a"_s << false << qint64(0);
    QTest::addRow("inner space") << u"20 20"_s << false << qint64(0);
    QTest::addRow("leading space") << u" 2020"_s << false << qint64(0);
    QTest::addRow("arabic-indic digits") << u"\u0662\u0660"_s << false << qint64(0);
    QTest::addRow("fullwidth digits") << u"\uFF12\uFF10"_s << false << qint64(0);
}

void TestTextRules::integerRule()
{
    QFETCH(QString, text);
    QFETCH(bool, isInteger);
    QFETCH(qint64, value);
    const auto parsed = parseInteger(text);
    QCOMPARE(parsed.has_value(), isInteger);
    // The value is compared only on success, so the 0 in failing rows is never read.
    if (isInteger)
        QCOMPARE(*parsed, value);
}

void TestTextRules::userPerceivedCharacters_data()
{
    // leadingCharacters(text, 4) returns the first four user-perceived characters, and
    // countCharactersUpTo(text, 4) counts them but stops at five, so "199912" gives "1999" and 5.
    // Combining marks, zero width joiners and spacing marks join the character before them, and a
    // flag pair and CR LF are each one character.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("firstFour");
    QTest::addColumn<int>("countUpToFour");
    QTest::addRow("ascii") << u"199912"_s << u"1999"_s << 5;
    QTest::addRow("short") << u"20"_s << u"20"_s << 2;
    QTest::addRow("precomposed accent") << u"\u00E9t\u00E9s"_s << u"\u00E9t\u00E9s"_s << 4;
    QTest::addRow("combining accent is part of its letter")
        << u"e\u0301te\u0301s!"_s << u"e\u0301te\u0301s"_s << 5;
    QTest::addRow("mark after the fourth character stays with it")
        << u"1999\u0301"_s << u"1999\u0301"_s << 4;
    QTest::addRow("accented letter after four ASCII starts a fifth")
        << u"1999\u00E9"_s << u"1999"_s << 5;
    QTest::addRow("zero width joiner stays with the fourth")
        << u"abcd\u200Dx"_s << u"abcd\u200D"_s << 5;
    QTest::addRow("spacing mark stays with the fourth")
        << u"abcd\u0903"_s << u"abcd\u0903"_s << 4;
    QTest::addRow("emoji after four ASCII starts a fifth")
        << u"abcd\U0001F600"_s << u"abcd"_s << 5;
    QTest::addRow("carriage return after four ASCII starts a fifth")
        << u"abcd\r\n"_s << u"abcd"_s << 5;
    QTest::addRow("emoji with skin tone") << u"a\U0001F44D\U0001F3FDbc"_s
                                          << u"a\U0001F44D\U0001F3FDbc"_s << 4;
    QTest::addRow("flag is one character") << u"\U0001F1EB\U0001F1F7AB"_s
                                           << u"\U0001F1EB\U0001F1F7AB"_s << 3;
    QTest::addRow("carriage return and line feed") << u"\r\nab"_s << u"\r\nab"_s << 3;
    QTest::addRow("empty") << QString() << QString() << 0;
}

void TestTextRules::userPerceivedCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, firstFour);
    QFETCH(int, countUpToFour);
    QCOMPARE(leadingCharacters(text, 4).toString(), firstFour);
    QCOMPARE(countCharactersUpTo(text, 4), countUpToFour);
}

void TestTextRules::authors_data()
{
    // Pieces are split only on a semicolon followed by a space, trimmed of blanks and breaks, and
    // empty pieces are skipped. A comma splits the family name from the given name, each trimmed
    // of blanks, and any part after a second comma is dropped. A piece with no comma becomes a
    // literal that keeps its inner spaces.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::addRow("two names")
        << u"Martin, Paul; Durand, Anne"_s
        << QByteArray(R"([{"family":"Martin","given":"Paul"},{"family":"Durand","given":"Anne"}])");
    QTest::addRow("only semicolon-space separates")
        << u"Doe, John and Smith, Jane"_s
        << QByteArray(R"([{"family":"Doe","given":"John and Smith"}])");
    QTest::addRow("literal") << u"Plato"_s << QByteArray(R"([{"literal":"Plato"}])");
    QTest::addRow("third part dropped")
        << u"Doe, Jr., John"_s << QByteArray(R"([{"family":"Doe","given":"Jr."}])");
    QTest::addRow("separators and spaces only") << u";  ; "_s << QByteArray("[]");
    QTest::addRow("empty") << QString() << QByteArray("[]");
    QTest::addRow("semicolon without space")
        << u"Martin,Paul;Durand,Anne"_s
        << QByteArray(R"([{"family":"Martin","given":"Paul;Durand"}])");
    QTest::addRow("pieces trimmed of breaks, parts of blanks")
        << u"\n Doe ,\u00A0John \r\n; \u2028Roe, Ann"_s
        << QByteArray(R"([{"family":"Doe","given":"John"},{"family":"Roe","given":"Ann"}])");
    QTest::addRow("empty given") << u"Doe,"_s << QByteArray(R"([{"family":"Doe","given":""}])");
    QTest::addRow("literal keeps inner spaces")
        << u"  World  Health  Org "_s << QByteArray(R"([{"literal":"World  Health  Org"}])");
}

void TestTextRules::authors()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(testitems::compact(parseAuthors(text)), testitems::compact(testitems::parseArray(expected)));
}

// Across 1000 calls every id must be canonical, carry version digit 4 at index 14 and an
// upper-case variant digit 8, 9, A or B at index 19, and no id may repeat.
void TestTextRules::itemIdsAreFreshCanonicalUuids()
{
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = newItemId();
        QVERIFY2(testitems::isCanonicalUuid(id), qPrintable(id));
        QCOMPARE(id[14], u'4'); // version 4
        QVERIFY(QStringLiteral("89AB").contains(id[19]));
        seen.insert(id);
    }
    QCOMPARE(seen.size(), 1000);
}

// The BibTeX scanner matches fields by hand with its own \w and \s; that is exact only if its
// sets are the engine's classes.
void TestTextRules::scannerSetsAgreeWithIcuRegex()
{
    // One status is shared by every ICU call, and ICU calls do nothing once it holds a failure, so
    // checking it after the loop catches a failure anywhere.
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> word(
        icu::RegexPattern::compile(icu::UnicodeString(u"\\w"), 0, parseError, status));
    std::unique_ptr<icu::RegexPattern> space(
        icu::RegexPattern::compile(icu::UnicodeString(u"\\s"), 0, parseError, status));
    QVERIFY(U_SUCCESS(status));
    std::unique_ptr<icu::RegexMatcher> wordMatcher(word->matcher(status));
    std::unique_ptr<icu::RegexMatcher> spaceMatcher(space->matcher(status));
    int mismatches = 0;
    // Each code point is tried alone, except the surrogate range, whose values are not characters.
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const icu::UnicodeString text(c);
        wordMatcher->reset(text);
        spaceMatcher->reset(text);
        // matches() needs the whole one-character text to match, so each result is a plain
        // membership test for the class.
        const bool isWord = wordMatcher->matches(status);
        const bool isSpace = spaceMatcher->matches(status);
        if (isWord != BibScanner::isWordCharacter(char32_t(c))
            || isSpace != BibScanner::isSpaceCharacter(char32_t(c))) {
            // All mismatches are counted, but only the first nine are logged to keep the output
            // short.
            if (++mismatches < 10)
                qWarning("code point U+%04X: regex word %d space %d", c, isWord, isSpace);
        }
    }
    QVERIFY(U_SUCCESS(status));
    QCOMPARE(mismatches, 0);
}

QTEST_APPLESS_MAIN(TestTextRules)
#include "tst_textrules.moc"
