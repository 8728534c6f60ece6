#include "extension/XdgOpener.h"

#include "extension/ExtensionLogging.h"

#include <QProcess>
#include <QUrl>

namespace veltrane {

void XdgOpener::open(const QUrl &url)
{
    // startDetached forks twice, so the opener is adopted by init and never lingers as a
    // zombie of ours, and we never wait for it.
    QProcess process;
    process.setProgram(QStringLiteral("xdg-open"));
    process.setArguments({QString::fromLatin1(url.toEncoded())});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!process.startDetached())
        qCDebug(lcExtension) << "could not start xdg-open:" << process.errorString();
}

} // namespace veltrane
