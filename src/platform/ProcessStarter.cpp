#include "platform/ProcessStarter.h"

#include "platform/PlatformLog.h"

#include <QProcess>

namespace veltrane {

bool QtProcessStarter::startDetached(const QString &program, const QStringList &arguments)
{
    // QProcess reports an exec failure (no such program) as false, so callers can try the
    // next name a program goes by.
    const bool started = QProcess::startDetached(program, arguments);
    if (!started)
        qCDebug(lcPlatform) << "could not start" << program;
    return started;
}

} // namespace veltrane
