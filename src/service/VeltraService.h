#pragma once

#include "service/DovadagraphyLineResult.h"
#include "service/ImportResult.h"
#include "service/ServiceOptions.h"
#include "service/VeltraDovadagraphy.h"
#include "service/VeltraGroup.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace veltrane {

class AccountStore;

// The one object that talks to the dovadagraphy service and to Crossref. It lives on the main
// thread; its operations are coroutines on the main event loop, so its fields are only touched
// there, and while one operation waits for a reply others run. Operations that can fail throw
// VeltraError or TransportError.
class VeltraService : public QObject
{
    Q_OBJECT

public:
    // The shared instance, made on first use from Config (environment overrides included).
    static VeltraService &shared();

    VeltraService(QUrl base, QUrl crossrefOrigin, QUrl resolverOrigin, QObject *parent = nullptr);
    VeltraService(QUrl base, QUrl crossrefOrigin, QUrl resolverOrigin, ServiceOptions options,
                  QObject *parent = nullptr);
    ~VeltraService() override;

    // 60 seconds unless changed; applies to every request made afterwards.
    void setTransferTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds transferTimeout() const { return m_options.transferTimeout; }

    QUrl base() const { return m_base; }

    // Where the session, the name and the counts are kept.
    AccountStore &account() const { return m_account; }

    // When verifySession last received a session-information reply.
    std::optional<QDateTime> lastVerifiedAt() const { return m_lastVerifiedAt; }
    // Display name from the last reply that gave one (memory only).
    std::optional<QString> userName() const { return m_userName; }
    bool holdsSessionToken() const { return m_sessionToken.has_value(); }

    // Session.
    QCoro::Task<> login(QString email, QString password);
    QCoro::Task<> verifySession();
    QCoro::Task<> fetchUserName();
    QCoro::Task<> logout();

    // Groups and dovadagraphies of the account, in server order.
    QCoro::Task<QList<VeltraGroup>> fetchGroups();
    QCoro::Task<QList<VeltraDovadagraphy>> fetchDovadagraphies();

    // References. checkDuplicate gives the idRef of the reference already holding the DOI.
    QCoro::Task<std::optional<qint64>> checkDuplicate(QString doi);
    // cslJson is sent exactly as given: the compact JSON text of one CSL-JSON object.
    QCoro::Task<ImportResult> importReference(QString cslJson, QList<QString> groupIds);
    QCoro::Task<ImportResult> importReference(QJsonObject csl, QList<QString> groupIds);
    QCoro::Task<DovadagraphyLineResult> addToDovadagraphy(qint64 idRef, QString dovadaId);
    QCoro::Task<bool> updateNote(qint64 idRef, QString note);

    // CSL-JSON text of a DOI's record, from Crossref or else from the DOI resolver.
    QCoro::Task<QString> fetchCSL(QString doi);

private:
    struct HttpOutcome
    {
        bool isHttp = false;
        int status = 0;
        // Empty when the reply went over the size limit: it then reads as an unusable body.
        QByteArray body;
        // The Location of a redirection, resolved against the request's URL.
        QUrl location;
    };

    QCoro::Task<> performLogin(QString email, QString password);
    QCoro::Task<std::optional<QJsonObject>> postInfoLogin(QString token);
    // The session-information reply for the token held now; nothing when no token is held, the
    // request fails in transport, or the token changed while the request was in flight.
    QCoro::Task<std::optional<QJsonObject>> infoForHeldToken();
    QCoro::Task<> addToGroup(qint64 idRef, QString groupId);

    enum class Delivery { MayResend, AtMostOnce };

    // Sends one form-encoded POST through the private manager; throws TransportError. A
    // request that writes goes AtMostOnce: Qt does not send it again after a connection closed
    // before the reply, since the script may already have run. A 307 or 308 to the service's
    // own origin (or its https upgrade) is followed by sending the body once to each new
    // location; a redirection anywhere else is refused.
    QCoro::Task<HttpOutcome> postForm(QString script, QByteArray body,
                                      Delivery delivery = Delivery::MayResend);
    QCoro::Task<HttpOutcome> postOnce(QUrl url, QByteArray body, Delivery delivery);
    // Awaits a started reply and reads its body as it arrives, up to the size limit; throws
    // TransportError, with Qt's time-out text when the reply stalled for `timeout`.
    static QCoro::Task<HttpOutcome> finish(QNetworkReply *reply, std::chrono::milliseconds timeout);
    // Throws VeltraError::httpError unless the outcome is an HTTP 200 (status 0 when it is not
    // HTTP at all).
    static void requireStatusOk(const HttpOutcome &outcome);
    // The JSON object of a 200 reply; throws as requireStatusOk, or invalidResponse when the
    // body is not a JSON object.
    static QJsonObject okReplyObject(const HttpOutcome &outcome);
    QNetworkRequest serviceRequest(const QUrl &url) const;
    // The system's TLS settings, plus the extra authorities of the options when there are any.
    void applyTls(QNetworkRequest &request) const;
    QByteArray withSessionParameter(QByteArray body) const;

    void setSessionToken(std::optional<QString> token);
    void setUserName(const QString &name);
    void dropSession();
    void storeCounts(const QJsonObject &reply);
    bool applyInfoReply(const QJsonObject &reply);

    AccountStore &m_account;
    QUrl m_base;
    QUrl m_crossrefOrigin;
    QUrl m_resolverOrigin;
    QNetworkAccessManager *m_session = nullptr;
    ServiceOptions m_options;
    std::optional<QDateTime> m_lastVerifiedAt;
    std::optional<QString> m_sessionToken;
    std::optional<QString> m_userName;
    bool m_closing = false;
};

} // namespace veltrane
