#pragma once

#include "FakeReference.h"

#include <QByteArray>
#include <QString>

namespace veltrane::bench {

enum class Format { Bib, Ris, Nbib };

inline constexpr Format kAllFormats[] = {Format::Bib, Format::Ris, Format::Nbib};

QString formatName(Format format); // also the file extension

// One reference in the file layout of `format`, UTF-8, ending with the record separator.
QByteArray formatReference(Format format, const FakeReference &ref, qint64 index);

// Writes references to `path` until the file holds at least `targetBytes`.
// Returns the number of references written, or -1 when the file cannot be written.
qint64 writeCorpus(Format format, const QString &path, qint64 targetBytes);

} // namespace veltrane::bench
