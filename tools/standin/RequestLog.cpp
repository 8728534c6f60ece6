/*
 * Appends each incoming request to a file opened for unbuffered appending, as one line of method,
 * target and body; write does nothing until open has succeeded.
 */
#include "RequestLog.h"

namespace veltrane {

bool RequestLog::open(const QString &path, QString *error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        *error =
            QStringLiteral("cannot open the request log %1: %2").arg(path, m_file.errorString());
        return false;
    }
    return true;
}

void RequestLog::write(const HttpRequest &request)
{
    if (!m_file.isOpen())
        return;
    m_file.write(request.method + ' ' + request.target + ' ' + request.body + '\n');
    m_file.flush();
}

} // namespace veltrane
