#include "updates/InstallerSource.h"

namespace veltrane::InstallerSource {

std::optional<QString> fileName(const QUrl &url)
{
    // The encoded path, so that "%2F" is still one character of a component and not a
    // separator when the components are split.
    QString path = url.path(QUrl::FullyEncoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    const QString last = path.mid(path.lastIndexOf(u'/') + 1);
    const QString name = QUrl::fromPercentEncoding(last.toUtf8());
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
        name.contains(QChar(u'\0')))
        return std::nullopt;
    return name;
}

bool schemeAllowed(const QUrl &url, const QUrl &serviceBase)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    return scheme == u"http" && serviceBase.scheme().toLower() == u"http";
}

} // namespace veltrane::InstallerSource
