#pragma once

#include "readers/CslItem.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace veltrane {

// What happened to one chosen file.
struct ReferenceFileOutcome
{
    enum class Status {
        Read,                 // decoded and given to its reader (which may have found nothing)
        UnsupportedExtension, // not ".bib", ".ris" or ".nbib" in any letter case
        Unreadable,           // could not be opened or read; `reason` says why
        NotUtf8,              // not valid UTF-8
    };
    Status status = Status::Read;
    QString reason;
    qsizetype itemCount = 0;
};

enum class ReferenceFormat { None, Bib, Ris, Nbib };

// The reader a file goes to, from the text after the last "." of its name, in any letter case.
ReferenceFormat referenceFormatOf(const QString &path);

// Reads one file: decodes it as UTF-8 (a leading byte-order mark is dropped) and hands each item
// to `sink` in file order. A file that is skipped gives no item and says why.
ReferenceFileOutcome readReferenceFile(const QString &path, const CslItemSink &sink);

// Reads the chosen files in the order given and concatenates their items; unreadable files,
// files that are not UTF-8 and files of another kind are skipped without a message.
QList<CslItem> readReferenceFiles(const QStringList &paths);

} // namespace veltrane
