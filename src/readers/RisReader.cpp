#include "readers/RisReader.h"

#include "readers/Authors.h"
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

const QString *firstPresent(const QHash<QString, QString> &tags,
                            std::initializer_list<QStringView> names)
{
    for (QStringView name : names) {
        const auto it = tags.constFind(name.toString());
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
        if (trimmed.startsWith(u"ER")) {
            finish();
            return;
        }
        const qsizetype separator = line.indexOf(TagSeparator);
        if (separator >= 0) {
            const QStringView tag = trimBlank(line.first(separator));
            if (!tag.isEmpty() && countCharactersUpTo(tag, 4) <= 4 && equalsOwnUpperCase(tag)) {
                // The parts after the first, joined again with the separator, are simply the
                // rest of the line.
                addTagged(tag, trimBlank(line.sliced(separator + TagSeparator.size())));
                return;
            }
        }
        if (m_lastTag)
            m_lastTag->append(u' ').append(trimmed);
    }

    void finish()
    {
        if (!m_any)
            return;
        m_sink(risFieldsToCsl(m_tags));
        m_tags.clear();
        m_any = false;
        m_lastTag = nullptr;
    }

private:
    void addTagged(QStringView tag, QStringView value)
    {
        m_any = true;
        if (!isUsedTag(tag)) {
            m_lastTag = nullptr;
            return;
        }
        // Appending in place keeps a tag repeated a hundred thousand times linear.
        const QString key = tag.toString();
        auto it = m_tags.find(key);
        if (it == m_tags.end())
            it = m_tags.insert(key, value.toString());
        else
            it->append(u"; ").append(value);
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

CslItem risFieldsToCsl(const QHash<QString, QString> &tags)
{
    static const QStringList Prefixes = doiResolverPrefixes();
    CslItem item = newReaderItem();

    // "DO" wins over "DOI" even when its text is empty.
    if (const QString *doiText = firstPresent(tags, {u"DO", u"DOI"})) {
        QStringView doi = *doiText;
        for (const QString &prefix : Prefixes) {
            if (doi.startsWith(prefix)) {
                doi = doi.sliced(prefix.size());
                break;
            }
        }
        if (!doi.isEmpty()) {
            const QString value = doi.toString();
            item.insert(csl::Doi, value);
            item.insert(csl::Id, value);
        }
    }
    if (!item.contains(csl::Id))
        item.insert(csl::Id, newItemId());

    if (const QString *title = firstPresent(tags, {u"TI", u"T1"}))
        item.insert(csl::Title, *title);
    if (const QString *container = firstPresent(tags, {u"JO", u"JF", u"T2"}))
        item.insert(csl::ContainerTitle, *container);
    // An unreadable year is still written, as 0.
    if (const QString *year = firstPresent(tags, {u"PY", u"Y1"}))
        item.insert(csl::Issued, issuedYear(parseInteger(leadingCharacters(*year, 4)).value_or(0)));
    if (const QString *volume = firstPresent(tags, {u"VL"}))
        item.insert(csl::Volume, *volume);
    if (const QString *issue = firstPresent(tags, {u"IS"}))
        item.insert(csl::Issue, *issue);
    if (const QString *start = firstPresent(tags, {u"SP"})) {
        if (const QString *end = firstPresent(tags, {u"EP"}))
            item.insert(csl::Page, *start + QChar(0x2013) + *end);
        else
            item.insert(csl::Page, *start);
    }
    if (const QString *authors = firstPresent(tags, {u"AU", u"A1"}))
        item.insert(csl::Author, parseAuthors(*authors));
    return item;
}

void parseRis(QStringView text, const CslItemSink &sink)
{
    RisRecord record(sink);
    Lines lines(text);
    QStringView line;
    while (lines.next(line))
        record.readLine(line);
    record.finish();
}

QList<CslItem> parseRis(const QString &text)
{
    QList<CslItem> items;
    parseRis(QStringView(text), [&](CslItem &&item) { items.append(std::move(item)); });
    return items;
}

} // namespace veltrane
