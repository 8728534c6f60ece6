#pragma once

#include "readers/CslItem.h"

#include <QList>
#include <QUuid>

namespace veltrane {

// One reference read from a file, as the file import list shows it.
struct RefEntry
{
    QUuid id;             // identity in the list; never shown, never sent
    CslItem data;         // the reader's item, never changed afterwards
    bool selected = true; // whether the entry is to be saved
};

// One entry per item, in order, each with a fresh id and selected.
QList<RefEntry> makeEntries(const QList<CslItem> &items);

} // namespace veltrane
