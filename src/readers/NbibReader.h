#pragma once

#include "readers/CslItem.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace veltrane {

// PubMed MEDLINE: blank-line separated records of fixed-column lines "TAG - value" (tag in
// characters 0 to 3, "-" at 4, a space at 5, the value from 6); indented lines continue the
// last value; a tag may repeat.
QList<CslItem> parseNbib(const QString &text);
void parseNbib(QStringView text, const CslItemSink &sink);

// Converts one record's tag map (tag to its values in file order) to an item.
CslItem nbibToCsl(const QHash<QString, QStringList> &tags);
// The same item as its compact JSON text.
CslItemJson nbibToJson(const QHash<QString, QStringList> &tags);

} // namespace veltrane
