#pragma once

#include "extension/RequestLogger.h"

namespace veltrane {

// Writes to the system log at LOG_INFO. Never to the terminal or the console: standard
// output belongs to the reply frames.
class SyslogLogger final : public RequestLogger
{
public:
    void info(const QString &line) override;
};

} // namespace veltrane
