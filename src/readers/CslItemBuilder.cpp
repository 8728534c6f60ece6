/*
 * Builds one item's JSON text without a JSON object: each value's JSON is appended to one shared
 * buffer, and a per-key pair of offsets records where that value begins and ends. take() then
 * walks the keys in their fixed sorted order, writes each key text followed by its recorded slice,
 * skips keys never set, and clears everything. Adding a key again only moves its slot to the newer
 * bytes, so the older value stays in the buffer but is never written. The constructor sets "type"
 * first, so every item carries it.
 */
#include "readers/CslItemBuilder.h"

#include "readers/AuthorNames.h"
#include "readers/JsonText.h"

namespace veltrane {

namespace {

// Indexed by Key, so the order here must match the enum's order exactly, or values would be
// written under the wrong key.
constexpr const char *KeyTexts[] = {"\"DOI\":",    "\"author\":", "\"container-title\":",
                                    "\"id\":",     "\"issue\":",  "\"issued\":",
                                    "\"page\":",   "\"title\":",  "\"type\":",
                                    "\"volume\":"};

} // namespace

CslItemBuilder::CslItemBuilder()
{
    m_values.reserve(512);
    beginValue(Type);
    m_values.append("\"article-journal\"");
    endValue(Type);
}

void CslItemBuilder::beginValue(Key key)
{
    // Marks where the key's value begins in the shared buffer; endValue closes the slice, and a
    // later call for the same key overwrites both ends.
    m_slots[key].first = m_values.size();
}

void CslItemBuilder::endValue(Key key)
{
    m_slots[key].second = m_values.size();
}

void CslItemBuilder::addString(Key key, QStringView value)
{
    beginValue(key);
    appendJsonString(m_values, value);
    endValue(key);
}

void CslItemBuilder::addYear(qint64 year)
{
    beginValue(Issued);
    m_values.append("{\"date-parts\":[[").append(QByteArray::number(year)).append("]]}");
    endValue(Issued);
}

void CslItemBuilder::addId(QStringView id)
{
    addString(Id, id);
}

void CslItemBuilder::addDoiAndId(QStringView doi)
{
    addString(Doi, doi);
    addString(Id, doi);
}

void CslItemBuilder::beginAuthors()
{
    beginValue(Author);
    m_values.append('[');
    m_firstName = true;
}

void CslItemBuilder::addName(QStringView family, QStringView given)
{
    // m_firstName, reset by beginAuthors, decides whether a comma separates this name from the
    // previous one.
    m_values.append(m_firstName ? "{\"family\":" : ",{\"family\":");
    appendJsonString(m_values, family);
    m_values.append(",\"given\":");
    appendJsonString(m_values, given);
    m_values.append('}');
    m_firstName = false;
}

void CslItemBuilder::addLiteralName(QStringView literal)
{
    m_values.append(m_firstName ? "{\"literal\":" : ",{\"literal\":");
    appendJsonString(m_values, literal);
    m_values.append('}');
    m_firstName = false;
}

void CslItemBuilder::endAuthors()
{
    m_values.append(']');
    endValue(Author);
}

void CslItemBuilder::addAuthorList(QStringView names)
{
    beginAuthors();
    forEachAuthorName(names, [this](const AuthorName &name) {
        if (name.literal)
            addLiteralName(name.family);
        else
            addName(name.family, name.given);
    });
    endAuthors();
}

// For example, after addTitle("A") then addTitle("B"), the buffer holds "article-journal" then "A"
// then "B", but the title slot covers only "B", so take() writes "title":"B".
CslItemJson CslItemBuilder::take()
{
    CslItemJson item;
    // The extra 160 bytes cover all ten key texts, the nine commas and the two braces, so
    // appending never regrows.
    item.json.reserve(m_values.size() + 160);
    item.json.append('{');
    bool first = true;
    for (int key = 0; key < KeyCount; ++key) {
        const auto [begin, end] = m_slots[key];
        // Slots start and are reset as {0, 0}, so a key with no value is skipped.
        if (end <= begin)
            continue;
        if (!first)
            item.json.append(',');
        first = false;
        item.json.append(KeyTexts[key]);
        item.json.append(QByteArrayView(m_values).sliced(begin, end - begin));
    }
    item.json.append('}');
    m_values.clear();
    // Leaves the builder empty, with not even "type".
    m_slots = {};
    return item;
}

} // namespace veltrane
