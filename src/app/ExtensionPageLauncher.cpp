/*
 * Starts the separate extension-page program from the given folder when the arguments hold the
 * option. The launcher keeps a reference to the starter, which must outlive it.
 */
#include "app/ExtensionPageLauncher.h"

#include "app/AppLog.h"
#include "platform/ProcessStarter.h"

#include <QDir>

namespace veltrane {

ExtensionPageLauncher::ExtensionPageLauncher(ProcessStarter &starter, QString binDir,
                                             QObject *parent)
    : QObject(parent), m_starter(starter), m_binDir(std::move(binDir))
{
}

bool ExtensionPageLauncher::isOption(const QString &argument)
{
    // Exact match only: no prefix and no "=value" form.
    return argument == QLatin1StringView(Option);
}

QString ExtensionPageLauncher::executablePath() const
{
    // A folder "/opt/app/bin" gives "/opt/app/bin/extension-page".
    return QDir(m_binDir).filePath(QLatin1StringView(ExecutableName));
}

bool ExtensionPageLauncher::handle(const QStringList &arguments)
{
    // Returning false covers both a missing option and a failed start.
    if (!arguments.contains(QLatin1StringView(Option)))
        return false;
    // By its full path, never through PATH: the page must be the one installed with us.
    if (m_starter.startDetached(executablePath(), {}))
        return true;
    qCWarning(lcApp) << "could not start" << executablePath();
    return false;
}

} // namespace veltrane
