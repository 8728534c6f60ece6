#pragma once

#include <QNetworkCookie>
#include <QNetworkCookieJar>

namespace veltrane {

// A jar that keeps nothing and offers nothing: the service identifies the session only by the
// session parameter of the body, never by a cookie.
class NoCookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    using QNetworkCookieJar::QNetworkCookieJar;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;
    bool insertCookie(const QNetworkCookie &cookie) override;
    bool updateCookie(const QNetworkCookie &cookie) override;
};

} // namespace veltrane
