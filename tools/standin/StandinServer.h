#pragma once

#include "FaultPlan.h"
#include "MetadataRoutes.h"
#include "RequestLog.h"
#include "ServiceScripts.h"
#include "ServiceState.h"
#include "UpdateFeed.h"

#include <QTcpServer>

namespace veltrane {

class HttpConnection;

// Accepts connections on 127.0.0.1, sends each request to its route, then lets the route's
// fault (if any) change, hold back or drop the reply.
class StandinServer : public QObject
{
    Q_OBJECT
public:
    StandinServer(ServiceState &state, FaultPlan faults, UpdateFeed feed,
                  QObject *parent = nullptr);

    bool listen(quint16 port, QString *error);
    quint16 port() const { return m_server.serverPort(); }
    bool openRequestLog(const QString &path, QString *error) { return m_log.open(path, error); }

private:
    void acceptConnections();
    void handle(HttpConnection *connection, const HttpRequest &request);
    HttpResponse route(const HttpRequest &request, QString *routeName);

    QTcpServer m_server;
    ServiceScripts m_scripts;
    MetadataRoutes m_metadata;
    FaultPlan m_faults;
    QHash<QString, int> m_routeCounts; // requests seen per route, for "ROUTE#N" faults
    UpdateFeed m_feed;
    RequestLog m_log;
};

} // namespace veltrane
