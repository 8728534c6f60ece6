#pragma once

#include "readers/RefEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace veltrane {

// A chosen file that gave no reference, and why, in the words the panel shows.
struct SkippedFile
{
    QString fileName;
    QString reason;
    friend bool operator==(const SkippedFile &, const SkippedFile &) = default;
};

// What reading a choice of files gives: the new entries (all ticked) in file and item order, and
// the files that contributed nothing.
struct ReadOutcome
{
    QList<RefEntry> entries;
    QList<SkippedFile> skipped;
};

// Reads the files in the order given; safe on any thread.
ReadOutcome readEntries(const QStringList &paths);

// The same on a pool thread: a library file of tens of megabytes takes seconds to read, and
// the panel must keep drawing meanwhile. The result comes back on the calling thread.
QCoro::Task<ReadOutcome> readEntriesInBackground(QStringList paths);

} // namespace veltrane
