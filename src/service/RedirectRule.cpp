#include "service/RedirectRule.h"

namespace veltrane {

namespace {

int portOf(const QUrl &url)
{
    if (url.scheme() == u"https")
        return url.port(443);
    if (url.scheme() == u"http")
        return url.port(80);
    return url.port();
}

} // namespace

bool isFollowableRedirect(const QUrl &from, const QUrl &to)
{
    if (!from.isValid() || !to.isValid() || to.host().isEmpty() || !to.userInfo().isEmpty())
        return false;
    if (to.host() != from.host())
        return false;
    if (to.scheme() == from.scheme())
        return portOf(to) == portOf(from);
    if (from.scheme() != u"http" || to.scheme() != u"https")
        return false;
    // The upgrade keeps an explicit port, or goes from the default http port to the default
    // https port.
    return portOf(to) == portOf(from) || (portOf(from) == 80 && portOf(to) == 443);
}

QString originText(const QUrl &url)
{
    return url
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                  QUrl::RemoveUserInfo)
        .toDisplayString();
}

} // namespace veltrane
