/*
 * Turns each FakeReference into the text of one BibTeX, RIS or MEDLINE record, and writes a stream
 * of such records to a file of a requested size. formatReference picks the writer for a Format and
 * encodes its output as UTF-8. writeCorpus draws references from a FakeReferenceSource with the
 * default seed, so each call with the same format and size yields the same bytes. The index passed
 * along lets the BibTeX and RIS writers rotate between variant spellings of a field, so one corpus
 * holds several forms a reader must accept. The writers need a month in 1..12 and a non-empty
 * author list, both of which FakeReferenceSource::next provides.
 */
#include "CorpusFormats.h"

#include <QFile>
#include <QRegularExpression>

namespace veltrane::bench {

namespace {

// Indexed by month - 1. BibTeX lowercases these abbreviations and MEDLINE uses them as they are.
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Words of `text` packed into lines of at most `width` characters, the way MEDLINE and most
// exporters wrap long fields.
QStringList wrap(const QString &text, int width)
{
    // Splits on single spaces only and skips empty parts, so runs of spaces collapse. Empty or
    // all-space text gives an empty list. With width 10, "aa bbb cccc dd" gives "aa bbb" and "cccc
    // dd", because adding cccc to the first line would make 6 + 1 + 4 = 11.
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The + 1 counts the joining space. The isEmpty test lets a word longer than width stand
        // alone on an over-long line instead of producing an empty line.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines.append(line);
            line.clear();
        }
        if (!line.isEmpty())
            line += QLatin1Char(' ');
        line += word;
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// Takes the first character of each part of a given name split at spaces and hyphens:
// "Anne-Sophie" gives "AS" and "Ana María" gives "AM". The MEDLINE AU short form uses this.
QString initials(const QString &given)
{
    QString out;
    for (const QString &part :
         given.split(QRegularExpression(QStringLiteral("[ -]")), Qt::SkipEmptyParts))
        out += part.front();
    return out;
}

QString bibtex(const FakeReference &ref, qint64 index)
{
    // Real BibTeX joins authors with " and "; files written by this application's users often
    // use "; ". Half the entries take each form so both author paths are measured.
    const QString separator = index % 2 ? QStringLiteral("; ") : QStringLiteral(" and ");
    // Names are written family first, e.g. "García, José".
    QStringList names;
    for (const FakeAuthor &a : ref.authors)
        names.append(a.family + QStringLiteral(", ") + a.given);
    QString title = ref.title;
    // Every third entry (index 0, 3, 6, ...) gets a title that begins with a nested brace group,
    // so readers meet braces inside a braced value.
    if (index % 3 == 0)
        title.prepend(QStringLiteral("{DNA} "));
    // The abstract is wrapped at 76 characters and rejoined with a newline plus 14 spaces, which
    // puts continuation lines under the text after "  abstract = {".
    const QStringList abstractLines = wrap(ref.abstractSentences.join(QLatin1Char(' ')), 76);
    QString out;
    // The key joins the last word of the first author's family name, the year and the index. For
    // example, "van der Berg" in 1999 at index 4 gives "Berg1999-4". The running index keeps keys
    // distinct within one corpus.
    out += QStringLiteral("@article{%1%2-%3,\n")
               .arg(ref.authors.front().family.section(QLatin1Char(' '), -1))
               .arg(ref.year)
               .arg(index);
    out += QStringLiteral("  author = {%1},\n").arg(names.join(separator));
    out += QStringLiteral("  title = {%1},\n").arg(title);
    out += QStringLiteral("  journal = {%1},\n").arg(ref.journal);
    // The month is written bare as a lowercase three-letter abbreviation such as "mar", the form
    // of the BibTeX month macros.
    out += QStringLiteral("  year = {%1},\n  month = %2,\n")
               .arg(ref.year)
               .arg(QString::fromLatin1(kMonths[ref.month - 1]).toLower());
    out += QStringLiteral("  volume = {%1},\n  number = {%2},\n").arg(ref.volume).arg(ref.issue);
    out += QStringLiteral("  pages = {%1--%2},\n").arg(ref.firstPage).arg(ref.lastPage);
    out += QStringLiteral("  doi = {%1},\n").arg(ref.doi);
    out += QStringLiteral("  abstract = {%1},\n")
               .arg(abstractLines.join(QStringLiteral("\n              ")));
    out += QStringLiteral("  keywords = {%1},\n").arg(ref.keywords.join(QStringLiteral(", ")));
    // The last field has no trailing comma, and a blank line separates entries.
    out += QStringLiteral("  note = {PMID: %1}\n}\n\n").arg(ref.pmid);
    return out;
}

QString ris(const FakeReference &ref, qint64 index)
{
    // Each RIS tag line is two letters, two spaces, a hyphen and a space. A record opens with TY
    // and closes with "ER  - " plus a blank line.
    QString out = QStringLiteral("TY  - JOUR\n");
    for (const FakeAuthor &a : ref.authors)
        out += QStringLiteral("AU  - %1, %2\n").arg(a.family, a.given);
    out += QStringLiteral("TI  - %1\n").arg(ref.title);
    out += QStringLiteral("JO  - %1\nJA  - %2\n").arg(ref.journal, ref.journalAbbrev);
    // The date has the form year/month/day/, with the day fixed at 01, e.g. "1999/03/01/".
    out +=
        QStringLiteral("PY  - %1/%2/01/\n").arg(ref.year).arg(ref.month, 2, 10, QLatin1Char('0'));
    out += QStringLiteral("VL  - %1\nIS  - %2\n").arg(ref.volume).arg(ref.issue);
    out += QStringLiteral("SP  - %1\nEP  - %2\n").arg(ref.firstPage).arg(ref.lastPage);
    // Exporters disagree on the DOI form; mix the bare DOI and both resolver prefixes.
    static const QString prefixes[] = {QString(), QStringLiteral("https://doi.org/"),
                                       QStringLiteral("http://dx.doi.org/")};
    // index % 3 picks the DOI form: 0 gives the bare DOI, 1 the https resolver and 2 the dx
    // resolver. The UR line below always carries the https form.
    out += QStringLiteral("DO  - %1%2\n").arg(prefixes[index % 3], ref.doi);
    const QStringList abstractLines = wrap(ref.abstractSentences.join(QLatin1Char(' ')), 76);
    // The abstract has at least four sentences, so the list has a first line. Later lines are
    // indented six spaces to line up with the text after "AB  - ".
    out += QStringLiteral("AB  - %1\n").arg(abstractLines.front());
    for (qsizetype i = 1; i < abstractLines.size(); ++i)
        out += QStringLiteral("      %1\n").arg(abstractLines[i]);
    for (const QString &kw : ref.keywords)
        out += QStringLiteral("KW  - %1\n").arg(kw);
    out += QStringLiteral("AD  - %1\n").arg(ref.affiliation);
    out += QStringLiteral("UR  - https://doi.org/%1\nER  - \n\n").arg(ref.doi);
    return out;
}

QString medline(const FakeReference &ref)
{
    // Writes one field: the tag padded to four characters, then "- ". So "AU" becomes "AU  - " and
    // "PMID" becomes "PMID- ", both six wide. Text wraps at 82 - 6 = 76 characters, and
    // continuation lines are indented six spaces. An empty value gives just the prefix, because
    // value(0) returns an empty string for an empty list.
    auto field = [](const char *tag, const QString &value) {
        const QStringList lines = wrap(value, 82 - 6);
        QString out =
            QString::fromLatin1(tag).leftJustified(4) + QStringLiteral("- ") + lines.value(0);
        for (qsizetype i = 1; i < lines.size(); ++i)
            out += QStringLiteral("\n      ") + lines[i];
        return out + QLatin1Char('\n');
    };
    QString out;
    out += field("PMID", QString::number(ref.pmid));
    out += field("OWN", QStringLiteral("NLM"));
    out += field("STAT", QStringLiteral("MEDLINE"));
    // Joins the year, the zero-padded month and a fixed day 15, so 1999 and 3 give "19990315".
    out += field(
        "DCOM",
        QStringLiteral("%1%2%3").arg(ref.year).arg(ref.month, 2, 10, QLatin1Char('0')).arg(15));
    out += field("IS", QStringLiteral("1234-5678 (Print)"));
    out += field("VI", QString::number(ref.volume));
    out += field("IP", QString::number(ref.issue));
    out += field("DP",
                 QStringLiteral("%1 %2").arg(ref.year).arg(QLatin1String(kMonths[ref.month - 1])));
    out += field("TI", ref.title + QLatin1Char('.'));
    const QString last = QString::number(ref.lastPage);
    // Only the last two digits of the last page are kept, so pages 1234 to 1250 print as
    // "1234-50". The SO line below uses the same form.
    out += field("PG", QStringLiteral("%1-%2").arg(ref.firstPage).arg(last.right(2)));
    out += field("LID", ref.doi + QStringLiteral(" [doi]"));
    out += field("AB", ref.abstractSentences.join(QLatin1Char(' ')));
    // FAU, AU and AD repeat for each author, so every author carries the shared affiliation.
    for (const FakeAuthor &a : ref.authors) {
        out += field("FAU", a.family + QStringLiteral(", ") + a.given);
        out += field("AU", a.family + QLatin1Char(' ') + initials(a.given));
        out += field("AD", ref.affiliation);
    }
    out += field("LA", QStringLiteral("eng"));
    out += field("PT", QStringLiteral("Journal Article"));
    out += field("TA", ref.journalAbbrev);
    out += field("JT", ref.journal);
    for (const QString &kw : ref.keywords)
        out += field("OT", kw);
    out += field("AID", ref.doi + QStringLiteral(" [doi]"));
    // The volume follows a literal "00", so year 1999 and volume 42 give "S0000-0000(1999)0042-X
    // [pii]".
    out += field("AID", QStringLiteral("S0000-0000(%1)00%2-X [pii]").arg(ref.year).arg(ref.volume));
    out += field("SO", QStringLiteral("%1. %2 %3;%4(%5):%6-%7. doi: %8.")
                           .arg(ref.journalAbbrev)
                           .arg(ref.year)
                           .arg(QLatin1String(kMonths[ref.month - 1]))
                           .arg(ref.volume)
                           .arg(ref.issue)
                           .arg(ref.firstPage)
                           .arg(last.right(2))
                           .arg(ref.doi));
    return out + QLatin1Char('\n');
}

} // namespace

QString formatName(Format format)
{
    // Covers every Format value. The return after the switch only serves values outside the enum.
    switch (format) {
    case Format::Bib:
        return QStringLiteral("bib");
    case Format::Ris:
        return QStringLiteral("ris");
    case Format::Nbib:
        return QStringLiteral("nbib");
    }
    return {};
}

QByteArray formatReference(Format format, const FakeReference &ref, qint64 index)
{
    // Only the BibTeX and RIS writers use index. MEDLINE output depends on the reference alone.
    switch (format) {
    case Format::Bib:
        return bibtex(ref, index).toUtf8();
    case Format::Ris:
        return ris(ref, index).toUtf8();
    case Format::Nbib:
        return medline(ref).toUtf8();
    }
    return {};
}

qint64 writeCorpus(Format format, const QString &path, qint64 targetBytes)
{
    // Truncate makes a rerun replace, rather than extend, an earlier corpus at path.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    FakeReferenceSource source;
    QByteArray chunk;
    qint64 written = 0;
    qint64 count = 0;
    // Stops once the written and buffered bytes reach targetBytes, so the file ends on a whole
    // record and overshoots by at most one record. A targetBytes of zero or less writes an empty
    // file and returns 0.
    while (written + chunk.size() < targetBytes) {
        chunk += formatReference(format, source.next(), count++);
        // Records collect in memory and go to disk in pieces of at least 1 MiB (1 << 20 bytes). A
        // short write returns -1 and leaves a partial file.
        if (chunk.size() >= (1 << 20)) {
            if (file.write(chunk) != chunk.size())
                return -1;
            written += chunk.size();
            chunk.clear();
        }
    }
    if (file.write(chunk) != chunk.size())
        return -1;
    return count;
}

} // namespace veltrane::bench
