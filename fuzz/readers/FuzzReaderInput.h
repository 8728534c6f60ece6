#pragma once

#include "readers/ReferenceFiles.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace veltrane::fuzz {

using Reader = QList<CslItem> (*)(const QString &text);

// Feeds one fuzz input to `reader` as decoded text and, through a file with `extension`, to
// readReferenceFiles; aborts when an item breaks the shape every reader promises or when the
// two paths disagree on the same valid text.
void fuzzReaderInput(const std::uint8_t *data, std::size_t size, Reader reader,
                     const char *extension);

} // namespace veltrane::fuzz
