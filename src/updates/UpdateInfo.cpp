/*
 * Accepts a manifest body only when it is a JSON object with string "version" and "url" fields,
 * plus an optional "notes" string. Any other shape yields nothing.
 */
#include "updates/UpdateInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace veltrane {

std::optional<UpdateInfo> UpdateInfo::decode(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Malformed JSON and a top-level array are both rejected here.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue url = object.value(QLatin1String("url"));
    const QJsonValue notes = object.value(QLatin1String("notes"));
    // Values are not checked beyond their type, so an empty version or url passes.
    if (!version.isString() || !url.isString())
        return std::nullopt;
    // A missing key reads as Undefined, an explicit null as Null: both mean "no notes".
    if (!notes.isString() && !notes.isNull() && !notes.isUndefined())
        return std::nullopt;
    UpdateInfo info;
    info.version = version.toString();
    info.url = url.toString();
    if (notes.isString())
        info.notes = notes.toString();
    return info;
}

} // namespace veltrane
