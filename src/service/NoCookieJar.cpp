/*
 * Every override refuses. No cookie is offered for any URL, and storing, inserting or updating one
 * reports false and keeps nothing.
 */
#include "service/NoCookieJar.h"

namespace veltrane {

QList<QNetworkCookie> NoCookieJar::cookiesForUrl(const QUrl &) const
{
    return {};
}
bool NoCookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &)
{
    return false;
}
bool NoCookieJar::insertCookie(const QNetworkCookie &)
{
    return false;
}
bool NoCookieJar::updateCookie(const QNetworkCookie &)
{
    return false;
}

} // namespace veltrane
