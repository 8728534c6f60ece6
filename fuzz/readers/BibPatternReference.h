#pragma once

#include "readers/BibScanner.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace veltrane::reference {

// Where a BibTeX text's entries and fields lie: the entry's offsets in the text, and its fields'
// offsets in the entry text, in order.
struct BibEntryLayout
{
    qsizetype start = 0;
    qsizetype end = 0;
    QList<BibScanner::FieldMatch> fields;

    friend bool operator==(const BibEntryLayout &, const BibEntryLayout &) = default;
};

// What the reader's scanner finds.
QList<BibEntryLayout> scannerLayout(QStringView text);

// What successive find()s of ICU's two patterns find: the entry pattern over the text, the
// field pattern "(\w+)\s*=\s*\{([^{}]*(?:\{[^{}]*\}[^{}]*)*)\}" over each entry text. Quadratic
// on long words and hungry on many brace pairs; for comparisons on small texts only.
QList<BibEntryLayout> patternLayout(QStringView text);

// One line per entry and field, with the name and raw value, for failure messages.
QString describeLayout(QStringView text, const QList<BibEntryLayout> &layout);

} // namespace veltrane::reference
