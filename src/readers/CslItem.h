#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

namespace veltrane {

// A CSL-JSON item. The readers only ever write "type", "id", "DOI", "title", "container-title",
// "issued", "volume", "issue", "page" and "author"; items from Crossref may carry more.
using CslItem = QJsonObject;

// A reader item as its compact JSON text, exactly the bytes QJsonDocument writes for the
// object (members in key order). Callers that only write items out never build the object.
struct CslItemJson
{
    QByteArray json;
    CslItem toItem() const;
};

// Receives the items of a reader one at a time, in file order, so that a caller can stream them
// out instead of holding the whole list.
using CslItemSink = std::function<void(CslItemJson &&)>;

// Runs a streaming reader over text and keeps its items as objects, in file order.
QList<CslItem> collectItems(QStringView text, void (*reader)(QStringView, const CslItemSink &));

// A fresh random identifier for an item without DOI: the canonical 36-character UUID text with
// upper-case hexadecimal digits.
QString newItemId();

// Keys and constant values shared by the readers.
namespace csl {
inline const QString Type = QStringLiteral("type");
inline const QString ArticleJournal = QStringLiteral("article-journal");
inline const QString Id = QStringLiteral("id");
inline const QString Doi = QStringLiteral("DOI");
inline const QString Title = QStringLiteral("title");
inline const QString ContainerTitle = QStringLiteral("container-title");
inline const QString Issued = QStringLiteral("issued");
inline const QString DateParts = QStringLiteral("date-parts");
inline const QString Volume = QStringLiteral("volume");
inline const QString Issue = QStringLiteral("issue");
inline const QString Page = QStringLiteral("page");
inline const QString Author = QStringLiteral("author");
inline const QString Family = QStringLiteral("family");
inline const QString Given = QStringLiteral("given");
inline const QString Literal = QStringLiteral("literal");
} // namespace csl

} // namespace veltrane
