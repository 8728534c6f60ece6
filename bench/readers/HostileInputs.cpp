/*
 * Builds BibTeX, RIS and MEDLINE texts whose size grows with one parameter, each aimed at one
 * reader path that could turn quadratic. hostileShapes lists the shapes with their starting size
 * and unit. hostileInput wraps a body made by longWord, wordsWithSpaces or repeated in a fixed
 * record header and trailer, so only the body grows with size.
 */
#include "HostileInputs.h"

namespace veltrane::bench {

namespace {

// Decimal megabyte, used for the base sizes.
constexpr qint64 kMB = 1000 * 1000;

// Letters only (word characters for the field pattern), one of them accented, never "=".
QByteArray longWord(qint64 bytes)
{
    // The pattern has one two-byte UTF-8 letter, whose lead byte is 0xc3.
    static const QByteArray pattern = QByteArrayLiteral("lorem\xc3\xa9ipsumdolorsitamet");
    QByteArray word;
    word.reserve(bytes + pattern.size());
    while (word.size() < bytes)
        word += pattern;
    // Cuts to exactly bytes, which may end just after a lead byte.
    word.truncate(bytes);
    // Never cut a two-byte letter in half.
    if (!word.isEmpty() && static_cast<unsigned char>(word.back()) == 0xc3)
        word.back() = 'x';
    return word;
}

QByteArray wordsWithSpaces(qint64 bytes)
{
    static const QByteArray pattern =
        QByteArrayLiteral("lorem ipsum d\xc3\xa9j\xc3\xa0 vu sit amet ");
    QByteArray text;
    text.reserve(bytes + pattern.size());
    while (text.size() < bytes)
        text += pattern;
    text.truncate(bytes);
    // Both two-byte letters in this pattern start with 0xc3, so one check covers them.
    if (!text.isEmpty() && static_cast<unsigned char>(text.back()) == 0xc3)
        text.back() = 'x';
    return text;
}

QByteArray repeated(const QByteArray &unit, qint64 count)
{
    QByteArray out;
    // A count of zero or less gives an empty array.
    out.reserve(unit.size() * count);
    for (qint64 i = 0; i < count; ++i)
        out += unit;
    return out;
}

} // namespace

QList<HostileShape> hostileShapes()
{
    // Byte shapes start at 10 MB. The counted shapes start at a million entries, or 100000 tags or
    // lines.
    return {
        {QStringLiteral("bib-word"), QStringLiteral("bib: one long word, no '='"), Format::Bib,
         10 * kMB, QStringLiteral("bytes")},
        {QStringLiteral("bib-braced"), QStringLiteral("bib: one long braced value"), Format::Bib,
         10 * kMB, QStringLiteral("bytes")},
        {QStringLiteral("bib-pairs"), QStringLiteral("bib: braced value of {..} pairs"),
         Format::Bib, 10 * kMB, QStringLiteral("bytes")},
        {QStringLiteral("bib-entries"), QStringLiteral("bib: one-field entries"), Format::Bib,
         1000 * 1000, QStringLiteral("entries")},
        {QStringLiteral("ris-line"), QStringLiteral("ris: one long line"), Format::Ris, 10 * kMB,
         QStringLiteral("bytes")},
        {QStringLiteral("ris-au"), QStringLiteral("ris: repeated AU tags"), Format::Ris, 100 * 1000,
         QStringLiteral("tags")},
        {QStringLiteral("nbib-continuations"), QStringLiteral("nbib: continuation lines"),
         Format::Nbib, 100 * 1000, QStringLiteral("lines")},
    };
}

QByteArray hostileInput(const QString &shapeId, qint64 size)
{
    if (shapeId == QLatin1String("bib-word"))
        return "@article{key,\n  title = {A title},\n  " + longWord(size) +
               "\n  year = {2020}\n}\n";
    if (shapeId == QLatin1String("bib-braced"))
        return "@article{key,\n  abstract = {" + wordsWithSpaces(size) + "},\n  year = {2020}\n}\n";
    if (shapeId == QLatin1String("bib-pairs"))
        return "@article{key,\n  title = {" + repeated(QByteArrayLiteral("{ab}c"), size / 5) +
               "},\n  year = {2020}\n}\n";
    // size copies of a minimal one-field entry, one per line.
    if (shapeId == QLatin1String("bib-entries"))
        return repeated(QByteArrayLiteral("@misc{k,t={x}}\n"), size);
    if (shapeId == QLatin1String("ris-line"))
        return "TY  - JOUR\nTI  - " + wordsWithSpaces(size) + "\nPY  - 2020\nER  - \n";
    if (shapeId == QLatin1String("ris-au"))
        return "TY  - JOUR\n" +
               repeated(QByteArrayLiteral("AU  - Lef\xc3\xa8vre, Ren\xc3\xa9\n"), size) +
               "ER  - \n";
    if (shapeId == QLatin1String("nbib-continuations"))
        return "PMID- 1\nTI  - A title\nAB  - Start of a very long abstract\n" +
               repeated(QByteArrayLiteral("      continued d\xc3\xa9j\xc3\xa0 once more\n"), size) +
               "DP  - 2020\n\n";
    // Unknown ids give an empty array.
    return {};
}

} // namespace veltrane::bench
