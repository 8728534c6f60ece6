#pragma once

#include "readers/CslItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace veltrane {

// RIS: tagged lines "TG  - value"; repeated tags are joined with "; ", untagged lines continue
// the previous tag, a line starting with "ER" ends the record. The record type is not read.
QList<CslItem> parseRis(const QString &text);
void parseRis(QStringView text, const CslItemSink &sink);

// Converts one record's tag map (tag as written, joined text) to an item.
CslItem risFieldsToCsl(const QHash<QString, QString> &tags);
// The same item as its compact JSON text.
CslItemJson risFieldsToJson(const QHash<QString, QString> &fields);

// The resolver address prefixes removed from a RIS DOI, in the order they are tried.
QStringList doiResolverPrefixes();

} // namespace veltrane
