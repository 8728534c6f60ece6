/*
 * Reads PubMed-style tagged text: feedLines gives each line to an NbibRecord. The record keeps the
 * values of the twelve used tags in fixed slots and joins indented continuation lines to the last
 * value. A blank line or the end of the text closes the record: its slots become a tag hash,
 * nbibToJson turns that hash into an item through CslItemBuilder, and the item goes to the sink.
 */
#include "readers/NbibReader.h"

#include "readers/CslItemBuilder.h"
#include "readers/Lines.h"
#include "readers/TextRules.h"

#include <array>
#include <iterator>
#include <utility>

namespace veltrane {

namespace {

// The tags nbibToCsl reads; the values of any other tag would be dropped anyway. Each record
// keeps them in fixed slots rather than a map keyed by a fresh string per line.
constexpr QStringView UsedTags[] = {u"TI", u"JT",  u"TA",   u"VI", u"IP", u"PG",
                                    u"AID", u"LID", u"PMID", u"DP", u"FAU", u"AU"};
constexpr int UsedTagCount = int(std::size(UsedTags));

// Gives -1 for a tag the conversion never reads.
int usedTagSlot(QStringView tag)
{
    for (int slot = 0; slot < UsedTagCount; ++slot) {
        if (tag == UsedTags[slot])
            return slot;
    }
    return -1;
}

class NbibRecord
{
public:
    explicit NbibRecord(const CslItemSink &sink) : m_sink(sink) {}

    void readLine(QStringView line)
    {
        // A blank line ends the current record.
        if (trimBlank(line).isEmpty()) {
            finish();
            return;
        }
        // Characters 0 to 6 decide everything; bounds[k] is where character k starts.
        qsizetype bounds[8];
        const int count = characterBounds(line, 7, bounds);
        if (count >= 6 && line.sliced(bounds[4], bounds[5] - bounds[4]) == u"-"
            && line.sliced(bounds[5], bounds[6] - bounds[5]) == u" ") {
            const QStringView tag = trimBlank(line.first(bounds[4]));
            const QStringView value = trimBlank(line.sliced(bounds[6]));
            // A tag line with an empty tag or empty value is dropped and does not become the last
            // tag.
            if (!tag.isEmpty() && !value.isEmpty())
                addValue(tag, value);
            return;
        }
        // A continuation must follow some tag line and must start with white space; any other line
        // is ignored.
        if (!m_hasLastTag || !isWhiteSpace(firstCodePoint(line)))
            return;
        // A line of six characters or fewer is trimmed whole; a longer one skips its first six
        // characters.
        const QStringView continuation =
            count <= 6 ? trimBlank(line) : trimBlank(line.sliced(bounds[6]));
        // Appending in place keeps a hundred thousand continuation lines linear.
        if (!continuation.isEmpty() && m_lastSlot >= 0)
            m_values[m_lastSlot].last().append(u' ').append(continuation);
    }

    void finish()
    {
        // Consecutive blank lines, or text with no tag lines, produce no item.
        if (!m_any)
            return;
        QHash<QString, QStringList> tags;
        for (int slot = 0; slot < UsedTagCount; ++slot) {
            if (!m_values[slot].isEmpty())
                tags.insert(UsedTags[slot].toString(), std::exchange(m_values[slot], {}));
        }
        m_sink(nbibToJson(tags));
        m_any = false;
        m_hasLastTag = false;
        m_lastSlot = -1;
    }

private:
    void addValue(QStringView tag, QStringView value)
    {
        // Set even for unused tags, so a record holding only unused tags still yields an item with
        // a type and an id.
        m_any = true;
        m_hasLastTag = true;
        m_lastSlot = usedTagSlot(tag);
        if (m_lastSlot >= 0)
            m_values[m_lastSlot].append(value.toString());
    }

    const CslItemSink &m_sink;
    std::array<QStringList, UsedTagCount> m_values;
    bool m_any = false;
    bool m_hasLastTag = false;
    // Slot of the last tag, or -1 when it is a tag whose values the conversion never reads.
    int m_lastSlot = -1;
};

const QStringList *valuesOf(const QHash<QString, QStringList> &tags, const QString &tag)
{
    const auto it = tags.constFind(tag);
    // The pointer refers into the hash and is valid only while the hash is.
    return it == tags.constEnd() ? nullptr : &*it;
}

// First value of a tag, or null when the tag is absent or has no value.
const QString *firstValue(const QHash<QString, QStringList> &tags, const QString &tag)
{
    const QStringList *values = valuesOf(tags, tag);
    return values && !values->isEmpty() ? &values->first() : nullptr;
}

const QString *firstDoiValue(const QStringList *values)
{
    if (!values)
        return nullptr;
    for (const QString &value : *values) {
        if (value.endsWith(u"[doi]"))
            return &value;
    }
    return nullptr;
}

// The PubMed name rule: "Family, Given" (full form), else the last word is the given name.
void addPubmedName(CslItemBuilder &item, const QString &value)
{
    // For "Smith, John A, Jr", the family name is "Smith" and the given name is "John A"; any text
    // after a second comma is dropped.
    const qsizetype comma = value.indexOf(u',');
    if (comma >= 0) {
        const qsizetype nextComma = value.indexOf(u',', comma + 1);
        const QStringView rest = QStringView(value).sliced(comma + 1);
        item.addName(trimBlank(QStringView(value).first(comma)),
                     trimBlank(nextComma < 0 ? rest : rest.first(nextComma - comma - 1)));
        return;
    }
    QList<QStringView> words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= value.size(); ++i) {
        const bool blank = i == value.size() || isBlank(value[i].unicode());
        if (blank && start >= 0) {
            words.append(QStringView(value).sliced(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    // A single word, or a value made only of blanks, becomes a literal name, untrimmed.
    if (words.size() < 2) {
        item.addLiteralName(value);
        return;
    }
    // For "van der Berg J", the family name is "van der Berg" and the given name is "J".
    QString family;
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        if (i > 0)
            family.append(u' ');
        family.append(words[i]);
    }
    item.addName(family, words.last());
}

} // namespace

CslItemJson nbibToJson(const QHash<QString, QStringList> &tags)
{
    CslItemBuilder item;

    if (const QString *title = firstValue(tags, QStringLiteral("TI"))) {
        QStringView text = *title;
        // Only one trailing period is removed.
        if (text.endsWith(u'.'))
            text.chop(1);
        item.addTitle(text);
    }
    const QString *container = firstValue(tags, QStringLiteral("JT"));
    if (!container)
        container = firstValue(tags, QStringLiteral("TA"));
    if (container)
        item.addContainerTitle(*container);
    if (const QString *volume = firstValue(tags, QStringLiteral("VI")))
        item.addVolume(*volume);
    if (const QString *issue = firstValue(tags, QStringLiteral("IP")))
        item.addIssue(*issue);
    if (const QString *page = firstValue(tags, QStringLiteral("PG")))
        item.addPage(*page);

    // AID is searched before LID; in each, the first value ending in "[doi]" is taken.
    const QString *doiValue = firstDoiValue(valuesOf(tags, QStringLiteral("AID")));
    if (!doiValue)
        doiValue = firstDoiValue(valuesOf(tags, QStringLiteral("LID")));
    if (doiValue) {
        // Written even when nothing is left once the markers are gone.
        const QString doi = QString(*doiValue).remove(QStringLiteral("[doi]"));
        item.addDoiAndId(trimBlank(doi));
    } else if (const QString *pmid = firstValue(tags, QStringLiteral("PMID"))) {
        item.addId(QString(QStringLiteral("pmid:") + *pmid));
    } else {
        item.addId(newItemId());
    }

    // The year is the first blank-delimited word, so "2020 Jan 5" gives 2020; if that word does
    // not parse, no "issued" is written.
    if (const QString *date = firstValue(tags, QStringLiteral("DP"))) {
        qsizetype end = 0;
        while (end < date->size() && !isBlank((*date)[end].unicode()))
            ++end;
        if (end > 0) {
            if (const auto year = parseInteger(QStringView(*date).first(end)))
                item.addYear(*year);
        }
    }

    // Full names ("FAU") win; the short "AU" forms are read only when no "FAU" exists.
    const QStringList *names = valuesOf(tags, QStringLiteral("FAU"));
    if (!names)
        names = valuesOf(tags, QStringLiteral("AU"));
    if (names && !names->isEmpty()) {
        item.beginAuthors();
        for (const QString &value : *names)
            addPubmedName(item, value);
        item.endAuthors();
    }
    return item.take();
}

CslItem nbibToCsl(const QHash<QString, QStringList> &fields)
{
    // The text is built first and then parsed back, so this gives the same object as the streaming
    // path.
    return nbibToJson(fields).toItem();
}

void parseNbib(QStringView text, const CslItemSink &sink)
{
    NbibRecord record(sink);
    // feedLines calls finish() after the last line, so a final record without a closing blank line
    // is still emitted.
    feedLines(text, record);
}

QList<CslItem> parseNbib(const QString &text)
{
    return collectItems(QStringView(text), &parseNbib);
}

} // namespace veltrane
