/*
 * Builds the two display texts of an import-list row from an entry's item JSON. The title falls
 * back to a fixed text when absent. The subtitle gathers the first author, the first year and the
 * container title, each found by a helper that gives nothing when the value has an unexpected
 * shape, and joins what it finds with a middle dot.
 */
#include "readers/RefRow.h"

#include "readers/TextRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace veltrane {

namespace {

// Nothing when the authors are not a non-empty array or the first one has no text family name;
// with two or more authors, " et al." follows that name.
std::optional<QString> authorPart(const CslItem &item)
{
    const QJsonValue authors = item.value(csl::Author);
    if (!authors.isArray())
        return std::nullopt;
    const QJsonArray list = authors.toArray();
    if (list.isEmpty())
        return std::nullopt;
    const QJsonValue family = list.first().toObject().value(csl::Family);
    if (!family.isString())
        return std::nullopt;
    // A literal name further down still counts towards "et al.".
    return list.size() > 1 ? family.toString() + QStringLiteral(" et al.") : family.toString();
}

// A year as plain text: an integer as decimal digits.
QString plainText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        const qint64 integer = value.toInteger();
        // A whole number goes through the integer, so 2021.0 prints as "2021"; for 2021.5 the
        // integer differs and the shortest round-trip form "2021.5" is used.
        if (double(integer) == number)
            return QString::number(integer);
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

std::optional<QString> yearPart(const CslItem &item)
{
    const QJsonValue issued = item.value(csl::Issued);
    if (!issued.isObject())
        return std::nullopt;
    const QJsonValue dateParts = issued.toObject().value(csl::DateParts);
    if (!dateParts.isArray() || dateParts.toArray().isEmpty())
        return std::nullopt;
    // Only the first date and its first part count: date-parts [[2019, 5], [2020]] gives "2019".
    const QJsonValue first = dateParts.toArray().first();
    if (!first.isArray() || first.toArray().isEmpty())
        return std::nullopt;
    return plainText(first.toArray().first());
}

} // namespace

QString RefRow::title(const RefEntry &entry)
{
    const QJsonValue title = entry.data.value(csl::Title);
    if (!title.isString())
        return QStringLiteral("Titre inconnu");
    // A title of blanks only gives an empty row title, not the fallback.
    return trimBlankOrBreak(title.toString()).toString();
}

QString RefRow::subtitle(const RefEntry &entry)
{
    QStringList parts;
    if (const auto author = authorPart(entry.data))
        parts.append(*author);
    if (const auto year = yearPart(entry.data))
        parts.append(*year);
    const QJsonValue container = entry.data.value(csl::ContainerTitle);
    if (container.isString() && !container.toString().isEmpty())
        parts.append(container.toString());
    // Absent parts leave no separator: author "Smith et al.", no year and container "Nature" give
    // "Smith et al. · Nature"; with none of them the subtitle is empty.
    return parts.join(QStringLiteral(" · "));
}

} // namespace veltrane
