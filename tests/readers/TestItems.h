#pragma once

#include "readers/CslItem.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QtTest>

// Expected items are written as JSON text; an "id" that must be a fresh random UUID is written
// "<uuid>" and the real one is checked for the canonical upper-case form.
namespace testitems {

inline bool isCanonicalUuid(const QString &text)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return form.match(text).hasMatch();
}

inline QJsonArray withUuidPlaceholders(const QList<veltrane::CslItem> &items)
{
    QJsonArray array;
    for (veltrane::CslItem item : items) {
        if (isCanonicalUuid(item.value(QStringLiteral("id")).toString()))
            item.insert(QStringLiteral("id"), QStringLiteral("<uuid>"));
        array.append(item);
    }
    return array;
}

inline QJsonArray parseArray(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        qWarning() << "bad expected JSON:" << error.errorString() << json;
    return document.array();
}

inline QByteArray compact(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Compares as compact JSON text so a failure prints both sides readably.
inline void compareItems(const QList<veltrane::CslItem> &items, const QByteArray &expected)
{
    QCOMPARE(compact(withUuidPlaceholders(items)), compact(parseArray(expected)));
}

// Every integer the readers write is a JSON integer, not a double.
inline bool yearsAreIntegers(const QList<veltrane::CslItem> &items)
{
    for (const veltrane::CslItem &item : items) {
        const QJsonValue issued = item.value(QStringLiteral("issued"));
        if (issued.isUndefined())
            continue;
        const QJsonValue year =
            issued[QStringLiteral("date-parts")].toArray().at(0).toArray().at(0);
        if (year.toVariant().typeId() != QMetaType::LongLong)
            return false;
    }
    return true;
}

} // namespace testitems
