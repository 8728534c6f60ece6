#include "extension/SyslogLogger.h"

#include <QByteArray>
#include <QString>

#include <syslog.h>

namespace veltrane {

void SyslogLogger::info(const QString &line)
{
    // The DOI comes from a web page: it is data, never part of the format.
    const QByteArray utf8 = line.toUtf8();
    syslog(LOG_INFO, "%s", utf8.constData());
}

} // namespace veltrane
