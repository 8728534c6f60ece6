/*
 * Reads the service's JSON replies strictly by type. A body must parse to an object, numbers count
 * only when finite and whole, and strings are never turned into numbers or the reverse.
 */
#include "service/ReplyReading.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

#include <cmath>

namespace veltrane::reply {

std::optional<QJsonObject> object(const QByteArray &body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // NaN, the infinities and values such as 2.5 fail; 3.0 passes.
    return std::isfinite(number) && std::trunc(number) == number;
}

bool fullRule(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    // Under this rule 2 and -1 succeed, while 0, 0.5, strings and null fail.
    return isWholeNumber(value) && value.toDouble() != 0.0;
}

bool booleanRule(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (!value.isDouble())
        return false;
    // Parsed integers stay exact qint64s; 1.0 from a decimal text counts as 1 as well.
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong)
        return number.toLongLong() == 1;
    return value.toDouble() == 1.0;
}

std::optional<qint64> integer(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    if (!isWholeNumber(value))
        return std::nullopt;
    const QVariant number = value.toVariant();
    if (number.typeId() == QMetaType::LongLong)
        return number.toLongLong();
    const double d = value.toDouble();
    // Whole numbers outside the 64-bit range cannot be held; they count as missing.
    if (d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        return std::nullopt;
    return static_cast<qint64>(d);
}

std::optional<QString> text(const QJsonObject &reply, const QString &key)
{
    const QJsonValue value = reply.value(key);
    // A missing key reads as undefined and also gives no value.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace veltrane::reply
