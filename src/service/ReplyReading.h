#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace veltrane::reply {

// The body is usable only when it parses as JSON whose top level is an object.
std::optional<QJsonObject> object(const QByteArray &body);

// Success under the full rule: true, or a whole non-zero number.
bool fullRule(const QJsonValue &value);
// Success under the boolean rule: true, or the number 1.
bool booleanRule(const QJsonValue &value);

// A whole JSON number; any other type, strings of digits included, counts as missing.
std::optional<qint64> integer(const QJsonObject &reply, const QString &key);
// A JSON string; any other type counts as missing.
std::optional<QString> text(const QJsonObject &reply, const QString &key);

// Whether value is a JSON number with a whole value.
bool isWholeNumber(const QJsonValue &value);

} // namespace veltrane::reply
