/*
 * Reads the group and dovadagraphy lists out of a JSON reply. Each list is an array whose elements
 * must all be objects. An element gives an entry only when its first identifier key present yields
 * a non-empty identifier other than "0", and its first name key present holds a string that is not
 * blank once trimmed. Groups try several array keys and take the first that yields entries;
 * dovadagraphies use a single key.
 */
#include "service/ListReaders.h"

#include "service/ReplyReading.h"

#include <QJsonArray>
#include <QVariant>

#include <initializer_list>
#include <optional>

namespace veltrane {

namespace {

struct Entry
{
    QString id;
    QString name;
};

// The first key present in the element decides, even when it holds null.
std::optional<QJsonValue> firstPresent(const QJsonObject &element,
                                       std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const auto found = element.constFind(QLatin1String(key));
        if (found != element.constEnd())
            return found.value();
    }
    return std::nullopt;
}

// Strings are taken as they are. Whole numbers held exactly as 64-bit integers are written in
// decimal; others go through a fixed-point double, so 3e20 is written with no fraction or
// exponent. Fractions, booleans and null give no identifier.
std::optional<QString> identifierText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (!reply::isWholeNumber(value))
        return std::nullopt;
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong)
        return QString::number(number.toLongLong());
    return QString::number(value.toDouble(), 'f', 0);
}

std::optional<Entry> readEntry(const QJsonObject &element,
                               std::initializer_list<const char *> idKeys,
                               std::initializer_list<const char *> nameKeys)
{
    const auto idValue = firstPresent(element, idKeys);
    if (!idValue)
        return std::nullopt;
    const auto id = identifierText(*idValue);
    // A missing identifier, an empty one or "0" drops only this element, not the whole list.
    if (!id || id->isEmpty() || *id == QLatin1String("0"))
        return std::nullopt;
    const auto nameValue = firstPresent(element, nameKeys);
    if (!nameValue || !nameValue->isString())
        return std::nullopt;
    const QString name = nameValue->toString().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return Entry{*id, name};
}

// The entries of an array made only of objects; std::nullopt when the value is no such array.
std::optional<QList<Entry>> readArray(const QJsonValue &value,
                                      std::initializer_list<const char *> idKeys,
                                      std::initializer_list<const char *> nameKeys)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    // One non-object element rejects the whole array before any entry is read.
    for (const QJsonValue &element : array) {
        if (!element.isObject())
            return std::nullopt;
    }
    QList<Entry> entries;
    for (const QJsonValue &element : array) {
        if (auto entry = readEntry(element.toObject(), idKeys, nameKeys))
            entries.append(*entry);
    }
    return entries;
}

} // namespace

QList<VeltraGroup> parseGroupsFromJSON(const QJsonObject &reply)
{
    // An array that is missing, malformed or gives no usable entry falls through to the next key.
    // An empty list comes back only after all five keys fail.
    for (const char *key : {"groupes", "Groupes", "groups", "listGroupes", "ListGroupes"}) {
        const auto entries =
            readArray(reply.value(QLatin1String(key)), {"IdGp", "idGp", "id", "ID"},
                      {"Titre", "NomGp", "Nom", "nom", "name", "label"});
        if (!entries || entries->isEmpty())
            continue;
        QList<VeltraGroup> groups;
        for (const Entry &entry : *entries)
            groups.append(VeltraGroup{entry.id, entry.name});
        return groups;
    }
    return {};
}

QList<VeltraDovadagraphy> parseDovadagraphiesFromJSON(const QJsonObject &reply)
{
    const auto entries =
        readArray(reply.value(QLatin1String("dovadagraphies")), {"IdBi", "idBi"}, {"Titre"});
    QList<VeltraDovadagraphy> dovadagraphies;
    if (entries) {
        for (const Entry &entry : *entries)
            dovadagraphies.append(VeltraDovadagraphy{entry.id, entry.name});
    }
    return dovadagraphies;
}

} // namespace veltrane
