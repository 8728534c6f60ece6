#pragma once

#include "readers/CslItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

namespace veltrane {

// BibTeX: entries found by "@\w+\{[^@]+", brace-delimited fields inside them by
// "(\w+)\s*=\s*\{...\}" (one inner level of braces). Entry types, keys, macros, quoted or bare
// values and LaTeX commands are not interpreted. Every entry with at least one field is one item.
QList<CslItem> parseBib(const QString &text);
void parseBib(QStringView text, const CslItemSink &sink);

// Converts one field map (lower-case names, cleaned values) to an item.
CslItem bibFieldsToCsl(const QHash<QString, QString> &fields);
// The same item as its compact JSON text.
CslItemJson bibFieldsToJson(const QHash<QString, QString> &fields);

} // namespace veltrane
