#include "hostpage/LocalPageGuard.h"

#include "hostpage/HostPageLog.h"

#include <QDir>
#include <QWebEngineUrlRequestInfo>

namespace veltrane {

namespace {
// QWebChannel's client script, compiled into the WebChannel library.
constexpr char ChannelScriptPath[] = "/qtwebchannel/qwebchannel.js";
} // namespace

LocalPageGuard::LocalPageGuard(const QUrl &page, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), m_folder(page.adjusted(QUrl::RemoveFilename).path())
{
}

bool LocalPageGuard::allows(const QUrl &url) const
{
    if (url.scheme() != QLatin1String("qrc") || !url.host().isEmpty())
        return false;
    // "..", "%2e%2e" and doubled slashes are resolved before the folder is compared.
    const QString path = QDir::cleanPath(url.path(QUrl::FullyDecoded));
    return path == QLatin1StringView(ChannelScriptPath) ||
           (path.startsWith(m_folder) && path.size() > m_folder.size());
}

void LocalPageGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (allows(info.requestUrl()))
        return;
    qCWarning(lcHostPage) << "blocked a request of the page for" << info.requestUrl();
    info.block(true);
}

} // namespace veltrane
