#include "StandinServer.h"

#include "FormBody.h"
#include "HttpConnection.h"
#include "StandinLog.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace veltrane {

StandinServer::StandinServer(ServiceState &state, FaultPlan faults, UpdateFeed feed,
                             QObject *parent)
    : QObject(parent), m_scripts(state), m_faults(std::move(faults)), m_feed(std::move(feed))
{
    connect(&m_server, &QTcpServer::newConnection, this, &StandinServer::acceptConnections);
}

bool StandinServer::listen(quint16 port, QString *error)
{
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                     .arg(port)
                     .arg(m_server.errorString());
        return false;
    }
    return true;
}

void StandinServer::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Replies are written in one piece; without this, Nagle's algorithm and delayed
        // acknowledgements can add tens of milliseconds to back-to-back requests.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto *connection = new HttpConnection(socket, this);
        connect(connection, &HttpConnection::requestReady, this,
                [this, connection](const HttpRequest &request) { handle(connection, request); });
    }
}

void StandinServer::handle(HttpConnection *connection, const HttpRequest &request)
{
    m_log.write(request);
    QString routeName;
    const HttpResponse response = route(request, &routeName);
    const RouteFault fault =
        routeName.isEmpty() ? RouteFault() : m_faults.faultFor(routeName, ++m_routeCounts[routeName]);
    const HttpResponse faulted = FaultPlan::apply(fault, response);
    const int delay = fault.delayMs;
    qCDebug(lcStandin) << request.method << request.target << "->" << routeName << faulted.status;
    if (delay <= 0) {
        connection->respond(faulted);
        return;
    }
    QTimer::singleShot(delay, connection, [connection = QPointer(connection), faulted] {
        if (connection)
            connection->respond(faulted);
    });
}

HttpResponse StandinServer::route(const HttpRequest &request, QString *routeName)
{
    const QByteArray path = request.path();
    if (const QString script = ServiceScripts::routeForPath(path); !script.isEmpty()) {
        *routeName = script;
        return m_scripts.handle(script, request);
    }
    HttpResponse response;
    if (request.method != "GET" && request.method != "HEAD") {
        response.status = request.method == "POST" ? 404 : 405;
        response.contentType = "text/plain; charset=utf-8";
        response.body = httpReasonPhrase(response.status) + '\n';
        return response;
    }
    if (path == UpdateFeed::ManifestPath) {
        *routeName = QStringLiteral("manifest");
        return m_feed.manifest(port());
    }
    if (path == m_feed.installerPath()) {
        *routeName = QStringLiteral("installer");
        return m_feed.installer();
    }
    if (const auto doi = MetadataRoutes::crossrefDoi(path)) {
        *routeName = QStringLiteral("crossref");
        return m_metadata.crossref(*doi);
    }
    *routeName = QStringLiteral("resolver");
    return m_metadata.resolver(QString::fromUtf8(FormBody::percentDecode(path.mid(1))), request);
}

} // namespace veltrane
