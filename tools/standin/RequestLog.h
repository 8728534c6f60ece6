#pragma once

#include "HttpMessage.h"

#include <QFile>

namespace veltrane {

// One line per request as it arrives: method, raw target and exact body, each line flushed at
// once so a reader sees it while the reply is still held back.
class RequestLog
{
public:
    bool open(const QString &path, QString *error);
    void write(const HttpRequest &request);

private:
    QFile m_file;
};

} // namespace veltrane
