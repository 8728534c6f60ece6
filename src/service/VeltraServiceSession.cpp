// Sign-in, session verification and sign-out.
#include "service/VeltraService.h"

#include "service/FormEncoding.h"
#include "service/ListReaders.h"
#include "service/LoginStateNotifier.h"
#include "service/ReplyReading.h"
#include "service/TransportError.h"
#include "service/VeltraError.h"

#include <QPointer>

namespace veltrane {

namespace {

std::optional<QString> nonEmptyText(const QJsonObject &reply, const QString &key)
{
    auto text = reply::text(reply, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QCoro::Task<> VeltraService::performLogin(QString email, QString password)
{
    FormBody body;
    body.text("email", email).text("password", password);
    const HttpOutcome outcome =
        co_await postForm(QStringLiteral("Ajax/Login.php"), body.bytes(), Delivery::AtMostOnce);
    const QJsonObject reply = okReplyObject(outcome);

    const auto token = nonEmptyText(reply, QStringLiteral("sessionCon"));
    if (reply::fullRule(reply.value(QLatin1String("OK"))) && token) {
        setSessionToken(*token);
        // Without a name the stored one stays; the refresh that follows the login brings it.
        if (const auto name = nonEmptyText(reply, QStringLiteral("prenomNom")))
            setUserName(*name);
        co_return;
    }
    throw VeltraError::authFailed(
        reply::text(reply, QStringLiteral("MSG")).value_or(QStringLiteral("Échec de connexion")));
}

QCoro::Task<> VeltraService::login(QString email, QString password)
{
    co_await performLogin(std::move(email), std::move(password));
    // Runs on after login returns; it never throws, and its own notification follows the
    // panel's. Dropping the task leaves the coroutine running to its end.
    [](QPointer<VeltraService> self) -> QCoro::Task<> {
        if (self)
            co_await self->fetchUserName();
    }(this);
}

QCoro::Task<std::optional<QJsonObject>> VeltraService::postInfoLogin(QString token)
{
    FormBody body;
    body.text("_vtSC", token);
    // Neither the kind of reply nor its status matter here: only the body is read.
    const HttpOutcome outcome =
        co_await postForm(QStringLiteral("Ajax/InfoLogin.php"), body.bytes());
    co_return reply::object(outcome.body);
}

bool VeltraService::applyInfoReply(const QJsonObject &reply)
{
    if (!reply::fullRule(reply.value(QLatin1String("OK"))))
        return false;
    const auto name = nonEmptyText(reply, QStringLiteral("prenomNom"));
    if (!name)
        return false;
    setUserName(*name);
    storeCounts(reply);
    return true;
}

QCoro::Task<std::optional<QJsonObject>> VeltraService::infoForHeldToken()
{
    if (!m_sessionToken)
        co_return std::nullopt;
    const QString sentToken = *m_sessionToken;
    std::optional<QJsonObject> reply;
    try {
        reply = co_await postInfoLogin(sentToken);
    } catch (const TransportError &) {
        co_return std::nullopt;
    }
    // The user may have signed out or signed in again while the request was in flight; the
    // reply speaks only for the token it was sent with.
    if (m_sessionToken != sentToken)
        co_return std::nullopt;
    co_return reply;
}

QCoro::Task<> VeltraService::verifySession()
{
    if (!m_sessionToken) {
        LoginStateNotifier::instance().post();
        co_return;
    }
    const auto reply = co_await infoForHeldToken();
    if (!reply)
        co_return;
    m_lastVerifiedAt = QDateTime::currentDateTime();
    if (!applyInfoReply(*reply))
        dropSession();
    LoginStateNotifier::instance().post();
}

QCoro::Task<> VeltraService::fetchUserName()
{
    const auto reply = co_await infoForHeldToken();
    if (reply && applyInfoReply(*reply))
        LoginStateNotifier::instance().post();
}

QCoro::Task<> VeltraService::logout()
{
    dropSession();
    co_return;
}

QCoro::Task<QList<VeltraGroup>> VeltraService::fetchGroups()
{
    if (!m_sessionToken)
        co_return {};
    const auto reply = co_await postInfoLogin(*m_sessionToken);
    co_return reply ? parseGroupsFromJSON(*reply) : QList<VeltraGroup>{};
}

QCoro::Task<QList<VeltraDovadagraphy>> VeltraService::fetchDovadagraphies()
{
    if (!m_sessionToken)
        co_return {};
    const auto reply = co_await postInfoLogin(*m_sessionToken);
    co_return reply ? parseDovadagraphiesFromJSON(*reply) : QList<VeltraDovadagraphy>{};
}

} // namespace veltrane
