#include "service/VeltraService.h"

#include "service/Config.h"
#include "service/FormEncoding.h"
#include "service/NoCookieJar.h"
#include "service/OneShotBody.h"
#include "service/AccountStore.h"
#include "service/ReplyReading.h"
#include "service/ServiceLog.h"
#include "service/TransportError.h"
#include "service/VeltraError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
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
    : QObject(parent), m_account(AccountStore::shared()),
      m_base(std::move(base)), m_crossrefOrigin(std::move(crossrefOrigin)),
      m_resolverOrigin(std::move(resolverOrigin)), m_session(new QNetworkAccessManager(this))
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
    m_transferTimeout = timeout;
}

QNetworkRequest VeltraService::serviceRequest(const QString &script) const
{
    QNetworkRequest request(QUrl(m_base.toString() + u'/' + script));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(int(m_transferTimeout.count()));
    // Neither send nor keep cookies, whatever jar the manager holds.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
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
    if (m_closing)
        throw TransportError(QNetworkReply::OperationCanceledError,
                             QStringLiteral("Operation canceled"));
    qCDebug(lcService) << "POST" << script;
    QNetworkRequest request = serviceRequest(script);
    if (delivery == Delivery::MayResend)
        co_return co_await finish(m_session->post(request, body));
    // Unbuffered, Qt reads the body straight from the device, which refuses to rewind.
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto *device = new OneShotBody(std::move(body));
    QNetworkReply *reply = m_session->post(request, device);
    device->setParent(reply);
    co_return co_await finish(reply);
}

QCoro::Task<VeltraService::HttpOutcome> VeltraService::finish(QNetworkReply *started)
{
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(started);
    co_await reply.get();
    if (isTransportFailure(*reply)) {
        qCDebug(lcService) << "transport error" << reply->error();
        throw TransportError::fromReply(*reply);
    }
    HttpOutcome outcome;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    outcome.isHttp = status.isValid();
    outcome.status = status.toInt();
    outcome.body = reply->readAll();
    qCDebug(lcService) << "reply" << outcome.status << outcome.body.size() << "bytes";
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
