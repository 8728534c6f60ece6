#pragma once

#include <QString>

namespace veltrane {

// The progress line of the installer download, in French units: "12,3 Mo sur 80,0 Mo (15 %)",
// or "12,3 Mo reçus" while the size is unknown (total < 0).
QString downloadProgressText(qint64 received, qint64 total);

// Whole percent received, 0 to 100; -1 while the size is unknown.
int downloadPercent(qint64 received, qint64 total);

} // namespace veltrane
