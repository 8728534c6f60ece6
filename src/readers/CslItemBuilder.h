#pragma once

#include "readers/CslItem.h"

#include <QByteArray>
#include <QStringView>

#include <array>

namespace veltrane {

// Assembles a reader item directly as its compact JSON text, with the members in the order
// QJsonDocument writes them (keys sorted), so the text is exactly what serialising the
// finished CslItem would give. Inserting key by key into a QJsonObject allocates and regrows
// its storage for every value, which cost more than reading the files; a caller that only
// writes items out never needs the object at all.
//
// Starts as {"type": "article-journal"}. Adding a key twice replaces the earlier value.
class CslItemBuilder
{
public:
    CslItemBuilder();

    void addTitle(QStringView title) { addString(Title, title); }
    void addContainerTitle(QStringView title) { addString(ContainerTitle, title); }
    void addVolume(QStringView volume) { addString(Volume, volume); }
    void addIssue(QStringView issue) { addString(Issue, issue); }
    void addPage(QStringView page) { addString(Page, page); }
    void addYear(qint64 year); // "issued": {"date-parts": [[year]]}
    void addId(QStringView id);
    void addDoiAndId(QStringView doi);
    bool hasId() const { return m_slots[Id].second > m_slots[Id].first; }

    // "author": [...]; names are added between the two calls.
    void beginAuthors();
    void addName(QStringView family, QStringView given);
    void addLiteralName(QStringView literal);
    void endAuthors();
    // "author" from a name list by the "; " rule (may be an empty array).
    void addAuthorList(QStringView names);

    CslItemJson take();

private:
    // In QJsonObject's key order: code unit order, so upper case first.
    enum Key { Doi, Author, ContainerTitle, Id, Issue, Issued, Page, Title, Type, Volume, KeyCount };

    void addString(Key key, QStringView value);
    void beginValue(Key key);
    void endValue(Key key);

    // Values' JSON texts, one after the other in the order they were added.
    QByteArray m_values;
    std::array<std::pair<qsizetype, qsizetype>, KeyCount> m_slots{};
    bool m_firstName = true;
};

} // namespace veltrane
