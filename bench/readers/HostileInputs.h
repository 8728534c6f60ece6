#pragma once

#include "CorpusFormats.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace veltrane::bench {

// An input shape that a careless reader handles in quadratic time. `baseSize` is the size N the
// benchmark starts from; `unit` says what N counts.
struct HostileShape
{
    QString id;    // short name, used on the command line of the measuring child
    QString label; // what the table shows
    Format format;
    qint64 baseSize;
    QString unit;
};

QList<HostileShape> hostileShapes();

// The UTF-8 text of `shape` at size `size` (in the shape's unit). Unknown names give an empty text.
QByteArray hostileInput(const QString &shapeId, qint64 size);

} // namespace veltrane::bench
