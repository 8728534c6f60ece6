/*
 * Accepts HTTP connections on localhost, plain or TLS, and turns each request into a response. It
 * logs the request, names its route, asks the fault plan for a fault by route and per-route count,
 * and then either runs the route or answers with a redirect. Script routes go to ServiceScripts;
 * manifest, installer, Crossref and resolver routes go to the feed and metadata handlers. A
 * fault's delay holds the response back on a timer, which drops it if the connection is gone.
 */
#include "StandinServer.h"

#include "FormBody.h"
#include "HttpConnection.h"
#include "StandinLog.h"

#include <QPointer>
#include <QSslServer>
#include <QTcpSocket>
#include <QTimer>

namespace veltrane {

namespace {
// A redirected request comes back under this prefix and runs its route without the fault.
constexpr QByteArrayView MovedPrefix = "/moved";
} // namespace

StandinServer::StandinServer(ServiceState &state, FaultPlan faults, UpdateFeed feed,
                             QObject *parent)
    : QObject(parent), m_scripts(state), m_faults(std::move(faults)), m_feed(std::move(feed))
{
}

bool StandinServer::listen(quint16 port, QString *error)
{
    // When m_tls holds a configuration, the server speaks TLS with it. Either way, it binds to the
    // loopback address only.
    if (m_tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(*m_tls);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    // A TLS connection is pending only once its handshake is done.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this,
            &StandinServer::acceptConnections);
    if (!m_server->listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                     .arg(port)
                     .arg(m_server->errorString());
        return false;
    }
    return true;
}

void StandinServer::acceptConnections()
{
    // Drains every pending socket, and each HttpConnection is parented to this server.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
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
    HttpRequest routed = request;
    // The prefix must be followed by a slash. So "/moved/Ajax/Login.php" routes as
    // "/Ajax/Login.php", while "/movedx" is left alone.
    const bool moved = request.target.startsWith(MovedPrefix.toByteArray() + '/');
    if (moved)
        routed.target = request.target.mid(MovedPrefix.size());
    // The name comes from the stripped target. A first request to login counts 1 and the next
    // counts 2, while a /moved return reads the current count without raising it. A path with no
    // route gets no fault.
    const QString routeName = routeNameOf(routed);
    // Requests are counted per route for "ROUTE#N" faults; a redirected request that comes
    // back under /moved is the same request.
    const RouteFault fault =
        routeName.isEmpty()
            ? RouteFault()
            : m_faults.faultFor(routeName, moved ? m_routeCounts.value(routeName)
                                                 : ++m_routeCounts[routeName]);
    HttpResponse faulted;
    // Only a first pass can redirect, so a /moved return never redirects again; its route runs and
    // the rest of the fault is applied.
    if (fault.redirect && !moved && !routeName.isEmpty()) {
        // Redirected, the route does not run here: it runs once the client comes back.
        faulted = redirect(request, fault);
    } else {
        const HttpResponse response = route(routed, routeName);
        faulted = FaultPlan::apply(fault, response);
    }
    const int delay = fault.delayMs;
    qCDebug(lcStandin) << request.method << request.target << "->" << routeName << faulted.status;
    if (delay <= 0) {
        connection->respond(faulted);
        return;
    }
    // The connection is the timer's context, so the callback is dropped if the connection is
    // destroyed first; the QPointer guards the same case.
    QTimer::singleShot(delay, connection, [connection = QPointer(connection), faulted] {
        if (connection)
            connection->respond(faulted);
    });
}

// Script paths match for any method, but other routes need GET or HEAD. A GET or HEAD path that is
// not the manifest, the installer or a Crossref DOI falls to the resolver.
QString StandinServer::routeNameOf(const HttpRequest &request) const
{
    const QByteArray path = request.path();
    if (const QString script = ServiceScripts::routeForPath(path); !script.isEmpty())
        return script;
    if (request.method != "GET" && request.method != "HEAD")
        return {};
    if (path == UpdateFeed::ManifestPath)
        return QStringLiteral("manifest");
    if (path == m_feed.installerPath())
        return QStringLiteral("installer");
    if (MetadataRoutes::crossrefDoi(path))
        return QStringLiteral("crossref");
    return QStringLiteral("resolver");
}

HttpResponse StandinServer::route(const HttpRequest &request, const QString &routeName)
{
    const QByteArray path = request.path();
    if (routeName.isEmpty()) {
        HttpResponse response;
        // Only non-GET, non-HEAD requests arrive here without a route. POST /nowhere gets 404, and
        // PUT /nowhere gets 405.
        response.status = request.method == "POST" ? 404 : 405;
        response.contentType = "text/plain; charset=utf-8";
        response.body = httpReasonPhrase(response.status) + '\n';
        return response;
    }
    if (routeName == u"manifest")
        return m_feed.manifest(port());
    if (routeName == u"installer")
        return m_feed.installer();
    if (routeName == u"crossref")
        return m_metadata.crossref(*MetadataRoutes::crossrefDoi(path));
    if (routeName == u"resolver")
        return m_metadata.resolver(QString::fromUtf8(FormBody::percentDecode(path.mid(1))),
                                   request);
    return m_scripts.handle(routeName, request);
}

HttpResponse StandinServer::redirect(const HttpRequest &request, const RouteFault &fault) const
{
    // Puts the whole original target after the prefix, so "/Ajax/Login.php" becomes
    // "/moved/Ajax/Login.php". With a redirect host, the URL is absolute and uses this server's
    // scheme and port.
    QByteArray location = MovedPrefix.toByteArray() + request.target;
    if (!fault.redirectHost.isEmpty())
        location = scheme() + "://" + fault.redirectHost.toUtf8() + ':' +
                   QByteArray::number(port()) + location;
    HttpResponse response;
    response.status = *fault.redirect;
    response.contentType = "text/plain; charset=utf-8";
    response.extraHeaders.append({"Location", location});
    response.body = httpReasonPhrase(response.status) + '\n';
    return response;
}

} // namespace veltrane
