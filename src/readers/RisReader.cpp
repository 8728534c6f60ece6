/*
 * Reads RIS text line by line into one tag map per record and turns each record into a compact
 * JSON item. RisRecord holds the current map, a pointer to the text of the last kept tag for
 * continuation lines, and a flag set by any tagged line. An "ER" line or finish() sends the record
 * to the sink and resets all three. risFieldsToJson takes each field from the first tag present in
 * a fixed order and strips a DOI resolver address.
 */
#include "readers/RisReader.h"

#include "readers/CslItemBuilder.h"
#include "readers/Lines.h"
#include "readers/TextRules.h"

#include <veltrane/BuildConfig.h>

#include <QUrl>

namespace veltrane {

namespace {

constexpr QStringView TagSeparator = u"  - ";

// The tags risFieldsToCsl reads; the text of any other tag would be dropped anyway.
bool isUsedTag(QStringView tag)
{
    static const QStringView Used[] = {u"DO", u"DOI", u"TI", u"T1", u"JO", u"JF", u"T2", u"PY",
                                       u"Y1", u"VL", u"IS", u"SP", u"EP", u"AU", u"A1"};
    for (QStringView used : Used) {
        if (tag == used)
            return true;
    }
    return false;
}

// True when the tag has no ASCII lower-case letter and, if it holds any non-ASCII character,
// equals its own upper-case form: "T1" passes and "Ti" fails.
bool equalsOwnUpperCase(QStringView tag)
{
    bool ascii = true;
    for (QChar c : tag) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
        if (c >= u'a' && c <= u'z')
            return false;
    }
    return ascii || tag == tag.toString().toUpper();
}

// The value of the first name present, tried in the given order, or null; a value that is present
// but empty still counts.
const QString *firstPresent(const QHash<QString, QString> &tags,
                            std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const auto it = tags.constFind(QLatin1StringView(name));
        if (it != tags.constEnd())
            return &*it;
    }
    return nullptr;
}

class RisRecord
{
public:
    explicit RisRecord(const CslItemSink &sink) : m_sink(sink) {}

    void readLine(QStringView line)
    {
        const QStringView trimmed = trimBlank(line);
        if (trimmed.isEmpty())
            return;
        // Any line whose first non-blank characters are "ER" ends the record, whether or not a
        // separator follows them.
        if (trimmed.startsWith(u"ER")) {
            finish();
            return;
        }
        const qsizetype separator = line.indexOf(TagSeparator);
        if (separator >= 0) {
            const QStringView tag = trimBlank(line.first(separator));
            // The first separator in the untrimmed line splits it, and the tag must be one to four
            // user-perceived characters in upper case: "TY  - JOUR" gives tag "TY", while a
            // sentence that happens to contain "  - " has a longer head and is taken as
            // continuation text.
            if (!tag.isEmpty() && countCharactersUpTo(tag, 4) <= 4 && equalsOwnUpperCase(tag)) {
                // The parts after the first, joined again with the separator, are simply the
                // rest of the line.
                addTagged(tag, trimBlank(line.sliced(separator + TagSeparator.size())));
                return;
            }
        }
        // A continuation is joined to the last kept tag with one space; after an unused tag, or
        // before any tag, it is dropped.
        if (m_lastTag)
            m_lastTag->append(u' ').append(trimmed);
    }

    void finish()
    {
        // A record with no tagged line, such as a lone "ER", gives no item.
        if (!m_any)
            return;
        m_sink(risFieldsToJson(m_tags));
        m_tags.clear();
        m_any = false;
        m_lastTag = nullptr;
    }

private:
    void addTagged(QStringView tag, QStringView value)
    {
        // This is set before the unused-tag check, so a record holding only tags such as "TY"
        // still yields an item, with a generated id.
        m_any = true;
        if (!isUsedTag(tag)) {
            m_lastTag = nullptr;
            return;
        }
        // Appending in place keeps a tag repeated a hundred thousand times linear.
        const QString key = tag.toString();
        // A repeated tag is appended to: "AU  - Smith, J" then "AU  - Doe, A" store "Smith, J;
        // Doe, A".
        auto it = m_tags.find(key);
        if (it == m_tags.end())
            it = m_tags.insert(key, value.toString());
        else
            it->append(u"; ").append(value);
        // The pointer is taken again after every insert, since an insert may move the hash's
        // values.
        m_lastTag = &*it;
    }

    const CslItemSink &m_sink;
    QHash<QString, QString> m_tags;
    // Text of the tag that received text most recently, or null when there is none or it is a
    // tag whose text the conversion never reads.
    QString *m_lastTag = nullptr;
    bool m_any = false;
};

} // namespace

QStringList doiResolverPrefixes()
{
    const QString host = QUrl(QString::fromUtf8(build::DOIResolverOrigin)).host();
    const QString oldHost = QString::fromUtf8(build::DOIResolverOldHost);
    return {QStringLiteral("https://") + host + u'/', QStringLiteral("http://") + host + u'/',
            QStringLiteral("https://") + oldHost + u'/', QStringLiteral("http://") + oldHost + u'/'};
}

CslItemJson risFieldsToJson(const QHash<QString, QString> &tags)
{
    static const QStringList Prefixes = doiResolverPrefixes();
    CslItemBuilder item;

    // "DO" wins over "DOI" even when its text is empty.
    if (const QString *doiText = firstPresent(tags, {"DO", "DOI"})) {
        QStringView doi = *doiText;
        for (const QString &prefix : Prefixes) {
            if (doi.startsWith(prefix)) {
                doi = doi.sliced(prefix.size());
                break;
            }
        }
        if (!doi.isEmpty())
            item.addDoiAndId(doi);
    }
    if (!item.hasId())
        item.addId(newItemId());

    if (const QString *title = firstPresent(tags, {"TI", "T1"}))
        item.addTitle(*title);
    if (const QString *container = firstPresent(tags, {"JO", "JF", "T2"}))
        item.addContainerTitle(*container);
    // An unreadable year is still written, as 0.
    if (const QString *year = firstPresent(tags, {"PY", "Y1"}))
        item.addYear(parseInteger(leadingCharacters(*year, 4)).value_or(0));
    if (const QString *volume = firstPresent(tags, {"VL"}))
        item.addVolume(*volume);
    if (const QString *issue = firstPresent(tags, {"IS"}))
        item.addIssue(*issue);
    // An end page alone is ignored; with both, "12" and "19" become "12–19" with an en dash.
    if (const QString *start = firstPresent(tags, {"SP"})) {
        if (const QString *end = firstPresent(tags, {"EP"}))
            item.addPage(QString(*start + QChar(0x2013) + *end));
        else
            item.addPage(*start);
    }
    if (const QString *authors = firstPresent(tags, {"AU", "A1"}))
        item.addAuthorList(*authors);
    return item.take();
}

CslItem risFieldsToCsl(const QHash<QString, QString> &fields)
{
    return risFieldsToJson(fields).toItem();
}

void parseRis(QStringView text, const CslItemSink &sink)
{
    RisRecord record(sink);
    feedLines(text, record);
}

QList<CslItem> parseRis(const QString &text)
{
    return collectItems(QStringView(text), &parseRis);
}

} // namespace veltrane
