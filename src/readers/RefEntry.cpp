/*
 * Turns reader items into import-list entries, one per item in the same order, each with a fresh
 * random identifier and selected.
 */
#include "readers/RefEntry.h"

namespace veltrane {

QList<RefEntry> makeEntries(const QList<CslItem> &items)
{
    QList<RefEntry> entries;
    entries.reserve(items.size());
    for (const CslItem &item : items)
        entries.append(RefEntry{QUuid::createUuid(), item, true});
    return entries;
}

} // namespace veltrane
