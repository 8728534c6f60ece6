/*
 * Test logger that keeps every info line it receives, in arrival order, for later comparison.
 */
#pragma once

#include "extension/RequestLogger.h"

#include <QString>
#include <QStringList>

class RecordingLogger final : public veltrane::RequestLogger
{
public:
    void info(const QString &line) override { lines.append(line); }
    QStringList lines;
};
