#pragma once

#include "FaultPlan.h"
#include "MetadataRoutes.h"
#include "RequestLog.h"
#include "ServiceScripts.h"
#include "ServiceState.h"
#include "UpdateFeed.h"

#include <QSslConfiguration>
#include <QTcpServer>

#include <memory>
#include <optional>

namespace veltrane {

class HttpConnection;

// Accepts connections on 127.0.0.1 (plain HTTP, or HTTPS when given a TLS configuration),
// sends each request to its route, then lets the route's fault (if any) change, hold back,
// redirect or drop the reply.
class StandinServer : public QObject
{
    Q_OBJECT
public:
    StandinServer(ServiceState &state, FaultPlan faults, UpdateFeed feed,
                  QObject *parent = nullptr);

    // Serve HTTPS with this certificate and key; before listen().
    void useTls(const QSslConfiguration &tls) { m_tls = tls; }
    bool listen(quint16 port, QString *error);
    quint16 port() const { return m_server ? m_server->serverPort() : 0; }
    QByteArray scheme() const { return m_tls ? "https" : "http"; }
    bool openRequestLog(const QString &path, QString *error) { return m_log.open(path, error); }

private:
    void acceptConnections();
    void handle(HttpConnection *connection, const HttpRequest &request);
    // The route a request goes to, or empty when none (a 404 or 405).
    QString routeNameOf(const HttpRequest &request) const;
    HttpResponse route(const HttpRequest &request, const QString &routeName);
    HttpResponse redirect(const HttpRequest &request, const RouteFault &fault) const;

    std::optional<QSslConfiguration> m_tls;
    std::unique_ptr<QTcpServer> m_server;
    ServiceScripts m_scripts;
    MetadataRoutes m_metadata;
    FaultPlan m_faults;
    QHash<QString, int> m_routeCounts; // requests seen per route, for "ROUTE#N" faults
    UpdateFeed m_feed;
    RequestLog m_log;
};

} // namespace veltrane
