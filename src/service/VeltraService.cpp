#include "service/VeltraService.h"

#include "service/Config.h"
#include "service/FormEncoding.h"
#include "service/NoCookieJar.h"
#include "service/OneShotBody.h"
#include "service/AccountStore.h"
#include "service/RedirectRule.h"
#include "service/ReplyReader.h"
#include "service/ReplyReading.h"
#include "service/ServiceLog.h"
#include "service/TransportError.h"
#include "service/VeltraError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QVariant>

#include <qcoro/qcoronetworkreply.h>

#include <memory>
#include <utility>

namespace veltrane {

namespace {

struct LaterDeleter
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Qt turns an HTTP status of 400 and above into an error code: one of the content (2xx) or
// server (4xx) ranges, or ProtocolInvalidOperationError (400, 418) and
// ProxyAuthenticationRequiredError (407). Those replies are still HTTP replies to read.
// Everything else that carries an error never completed an exchange and reaches the caller as
// a transport error.
bool isTransportFailure(const QNetworkReply &reply)
{
    const QNetworkReply::NetworkError code = reply.error();
    if (code == QNetworkReply::NoError)
        return false;
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return true;
    if ((code >= 201 && code <= 299) || (code >= 401 && code <= 499))
        return false;
    return code != QNetworkReply::ProtocolInvalidOperationError &&
           code != QNetworkReply::ProxyAuthenticationRequiredError;
}

} // namespace

VeltraService &VeltraService::shared()
{
    static auto *service = new VeltraService(Config::baseURL(), Config::crossrefAPIOrigin(),
                                             Config::doiResolverOrigin());
    return *service;
}

VeltraService::VeltraService(QUrl base, QUrl crossrefOrigin, QUrl resolverOrigin, QObject *parent)
    : VeltraService(std::move(base), std::move(crossrefOrigin), std::move(resolverOrigin),
                    ServiceOptions{}, parent)
{
}

VeltraService::VeltraService(QUrl base, QUrl crossrefOrigin, QUrl resolverOrigin,
                             ServiceOptions options, QObject *parent)
    : QObject(parent), m_account(options.account ? *options.account : AccountStore::shared()),
      m_base(std::move(base)), m_crossrefOrigin(std::move(crossrefOrigin)),
      m_resolverOrigin(std::move(resolverOrigin)), m_session(new QNetworkAccessManager(this)),
      m_options(std::move(options))
{
    m_session->setCookieJar(new NoCookieJar(m_session));
    // Restoring the token writes nothing back to the store.
    if (m_account.isLoggedIn())
        m_sessionToken = m_account.sessionToken();
}

VeltraService::~VeltraService()
{
    // Operations still waiting end now with a cancelled transfer, while the fields they may
    // read are still alive; none starts a new request once closing is set.
    m_closing = true;
    const auto replies = m_session->findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        reply->abort();
}

void VeltraService::setTransferTimeout(std::chrono::milliseconds timeout)
{
    m_options.transferTimeout = timeout;
}

QNetworkRequest VeltraService::serviceRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Neither send nor keep cookies, whatever jar the manager holds.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // Redirections are postForm's: Qt 6.4 may send a redirected POST's body twice.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    applyTls(request);
    return request;
}

void VeltraService::applyTls(QNetworkRequest &request) const
{
    if (m_options.extraCaCertificates.isEmpty())
        return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(m_options.extraCaCertificates);
    request.setSslConfiguration(tls);
}

QByteArray VeltraService::withSessionParameter(QByteArray body) const
{
    if (!m_sessionToken)
        return body;
    FormBody session;
    session.text("_vtSC", *m_sessionToken);
    if (!body.isEmpty())
        body.append('&');
    return body.append(session.bytes());
}

QCoro::Task<VeltraService::HttpOutcome> VeltraService::postForm(QString script, QByteArray body,
                                                                Delivery delivery)
{
    // A redirection is followed this many times at most, and never back to a URL already
    // sent to: each location receives the body once.
    constexpr int MaxRedirections = 5;
    const QUrl first(m_base.toString() + u'/' + script);
    QList<QUrl> sentTo{first};
    for (;;) {
        HttpOutcome outcome = co_await postOnce(sentTo.constLast(), body, delivery);
        if (!outcome.isHttp || (outcome.status != 307 && outcome.status != 308) ||
            !outcome.location.isValid())
            co_return outcome;
        const QUrl &next = outcome.location;
        if (!isFollowableRedirect(first, next)) {
            qCDebug(lcService) << "redirection refused to" << originText(next);
            throw TransportError(QNetworkReply::InsecureRedirectError,
                                 QStringLiteral("Redirection refusée vers une autre adresse : ") +
                                     originText(next));
        }
        if (sentTo.contains(next) || sentTo.size() > MaxRedirections)
            throw TransportError(QNetworkReply::TooManyRedirectsError,
                                 QStringLiteral("Trop de redirections"));
        qCDebug(lcService) << "following a" << outcome.status << "redirection";
        sentTo.append(next);
    }
}

QCoro::Task<VeltraService::HttpOutcome> VeltraService::postOnce(QUrl url, QByteArray body,
                                                                Delivery delivery)
{
    if (m_closing)
        throw TransportError(QNetworkReply::OperationCanceledError,
                             QStringLiteral("Operation canceled"));
    qCDebug(lcService) << "POST" << url.path();
    QNetworkRequest request = serviceRequest(url);
    if (delivery == Delivery::MayResend)
        co_return co_await finish(m_session->post(request, body), m_options.transferTimeout);
    // Unbuffered, Qt reads the body straight from the device, which refuses to rewind. That
    // holds for Qt's HTTP/1.1 channels; its HTTP/2 streams resend on paths of their own, so
    // these requests keep to HTTP/1.1 even where a server offers HTTP/2.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto *device = new OneShotBody(std::move(body));
    QNetworkReply *reply = m_session->post(request, device);
    device->setParent(reply);
    co_return co_await finish(reply, m_options.transferTimeout);
}

QCoro::Task<VeltraService::HttpOutcome> VeltraService::finish(QNetworkReply *started,
                                                              std::chrono::milliseconds timeout)
{
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(started);
    auto *reader = new ReplyReader(started, timeout);
    co_await reply.get();
    // The status before the body: a file reply takes the status 200 once its body has been
    // read, and it must still read as a reply that is not HTTP.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    QByteArray body = reader->takeBody();
    if (reader->end() == ReplyReader::End::TimedOut)
        throw TransportError::timedOut();
    const bool tooLarge = reader->end() == ReplyReader::End::TooLarge;
    if (!tooLarge && isTransportFailure(*reply)) {
        qCDebug(lcService) << "transport error" << reply->error();
        throw TransportError::fromReply(*reply);
    }
    HttpOutcome outcome;
    outcome.isHttp = status.isValid();
    outcome.status = status.toInt();
    outcome.body = std::move(body);
    const QByteArray location = reply->rawHeader(QByteArrayLiteral("Location"));
    if (!location.isEmpty())
        outcome.location = reply->url().resolved(QUrl::fromEncoded(location, QUrl::StrictMode));
    qCDebug(lcService) << "reply" << outcome.status << outcome.body.size() << "bytes"
                       << (tooLarge ? "(over the limit, dropped)" : "");
    co_return outcome;
}

void VeltraService::requireStatusOk(const HttpOutcome &outcome)
{
    if (!outcome.isHttp)
        throw VeltraError::httpError(0);
    if (outcome.status != 200)
        throw VeltraError::httpError(outcome.status);
}

QJsonObject VeltraService::okReplyObject(const HttpOutcome &outcome)
{
    requireStatusOk(outcome);
    auto reply = reply::object(outcome.body);
    if (!reply)
        throw VeltraError::invalidResponse();
    return std::move(*reply);
}

void VeltraService::setSessionToken(std::optional<QString> token)
{
    m_sessionToken = std::move(token);
    m_account.setSessionToken(m_sessionToken);
}

void VeltraService::setUserName(const QString &name)
{
    m_userName = name;
    m_account.setUserName(name);
}

void VeltraService::dropSession()
{
    m_sessionToken.reset();
    m_userName.reset();
    m_account.clearSession();
}

void VeltraService::storeCounts(const QJsonObject &reply)
{
    m_account.setCounts(reply::integer(reply, QStringLiteral("nbReferences")),
                        reply::integer(reply, QStringLiteral("nbDovadagraphies")));
}

} // namespace veltrane
