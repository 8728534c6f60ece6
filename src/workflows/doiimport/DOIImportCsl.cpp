// The CSL readings of the DOI import workflow: the confirmation's authors line and year, and
// the item the save sends.
#include "workflows/doiimport/DOIImportFlow.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <cmath>

namespace veltrane {

std::optional<QString> DOIImportFlow::cslText(const std::optional<QJsonObject> &csl,
                                              QLatin1StringView key)
{
    if (!csl)
        return std::nullopt;
    const QJsonValue value = csl->value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> DOIImportFlow::cslAuthors(const std::optional<QJsonObject> &csl)
{
    if (!csl)
        return std::nullopt;
    const QJsonValue authors = csl->value(QLatin1StringView("author"));
    if (!authors.isArray())
        return std::nullopt;
    const QJsonArray list = authors.toArray();
    if (list.isEmpty())
        return std::nullopt;
    for (const QJsonValue &author : list) {
        if (!author.isObject())
            return std::nullopt;
    }
    QStringList names;
    for (const QJsonValue &author : list) {
        const QJsonObject person = author.toObject();
        const QJsonValue family = person.value(QLatin1StringView("family"));
        const QJsonValue given = person.value(QLatin1StringView("given"));
        const QJsonValue literal = person.value(QLatin1StringView("literal"));
        if (family.isString()) {
            names.append(given.isString()
                             ? family.toString() + QStringLiteral(", ") + given.toString()
                             : family.toString());
        } else if (literal.isString()) {
            names.append(literal.toString());
        }
    }
    // Authors that all lack a usable name still give a line, an empty one.
    return names.join(QStringLiteral(" ; "));
}

std::optional<QString> DOIImportFlow::cslYear(const std::optional<QJsonObject> &csl)
{
    if (!csl)
        return std::nullopt;
    const QJsonValue issued = csl->value(QLatin1StringView("issued"));
    if (!issued.isObject())
        return std::nullopt;
    const QJsonValue dateParts = issued.toObject().value(QLatin1StringView("date-parts"));
    if (!dateParts.isArray())
        return std::nullopt;
    const QJsonArray parts = dateParts.toArray();
    if (parts.isEmpty())
        return std::nullopt;
    for (const QJsonValue &part : parts) {
        if (!part.isArray())
            return std::nullopt;
    }
    const QJsonArray first = parts.first().toArray();
    if (first.isEmpty())
        return std::nullopt;
    const QJsonValue year = first.first();
    switch (year.type()) {
    case QJsonValue::String:
        return year.toString();
    case QJsonValue::Double: {
        const double number = year.toDouble();
        // Whole numbers as written in the record (2013, not 2013.0 nor 2.013e3).
        if (std::trunc(number) == number && std::abs(number) < 1e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number);
    }
    default:
        // A boolean, a null, a list or an object has no textual form that reads as a year.
        return std::nullopt;
    }
}

QString DOIImportFlow::savePayload(const QString &doi, const std::optional<QJsonObject> &csl)
{
    QJsonObject payload{
        {QStringLiteral("id"), doi},
        {QStringLiteral("type"), QStringLiteral("article-journal")},
        {QStringLiteral("DOI"), doi},
    };
    if (csl) {
        for (const char *key : {"title", "container-title", "volume", "issue", "page"}) {
            if (const auto text = cslText(csl, QLatin1StringView(key)))
                payload.insert(QLatin1StringView(key), *text);
        }
        // Dates and names go as the record has them, whatever their shape.
        for (const char *key : {"issued", "author"}) {
            const QLatin1StringView name(key);
            if (csl->contains(name))
                payload.insert(name, csl->value(name));
        }
    }
    const QByteArray json = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    return json.isEmpty() ? QStringLiteral("{}") : QString::fromUtf8(json);
}

} // namespace veltrane
