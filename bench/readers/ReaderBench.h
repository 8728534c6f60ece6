#pragma once

#include "CorpusFormats.h"

#include <QString>
#include <QStringList>

namespace veltrane::bench {

struct BenchSettings
{
    double corpusMB = 50;        // per format
    double hostileScale = 1;     // multiplies every hostile base size
    double memoryMB = 20;        // input size of the hostile memory measure
    int runs = 3;                // best of
    double timeoutSeconds = 120; // per child process
    bool bibutils = true;
    bool hostile = true;
    QString workDir;    // where corpora are written
    QString binDir;     // where veltrane-convert lives
    QString selfPath;   // this executable, re-run to time each hostile shape alone
    QStringList shapes; // hostile shapes to time; empty means all
};

// The parts of the report; each prints its own table.
void benchCorpora(const BenchSettings &settings);
void benchHostileShapes(const BenchSettings &settings);
void benchHostileMemory(const BenchSettings &settings);

// Child mode: builds one hostile input, parses it `runs` times and prints
// "<best seconds> <items>".
int timeHostileShape(const QString &shapeId, qint64 size, int runs);

} // namespace veltrane::bench
