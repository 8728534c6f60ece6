#pragma once

class QString;

namespace veltrane {

// Informational log lines about the requests the handler served.
class RequestLogger
{
public:
    virtual ~RequestLogger() = default;
    virtual void info(const QString &line) = 0;
};

} // namespace veltrane
