/*
 * Runs a loopback HTTP server for tests. Each incoming request is first recorded with its method,
 * its path and query, its body and its headers. It is then answered from the queue for its path,
 * else from the path's sticky reply, else with 200 and "{}". A reply can be written at once,
 * dropped by aborting the socket, or held with its responder until releaseHeld writes it. Queues
 * and sticky replies are looked up by the path without its query, while recorded paths keep the
 * query, so requestsTo must be given the query to find such requests.
 */
#include "ScriptedServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>

namespace veltrane::test {

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    // Names compare without regard to case, so "content-type" finds a header sent as
    // "Content-Type".
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // When a name repeats, the first pair wins. When nothing matches, the result is an empty
    // array, which looks the same as a header sent empty; hasHeader tells the two apart.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

ScriptedServer::ScriptedServer(QObject *parent) : QAbstractHttpServer(parent)
{
    // Port 0 lets the system choose a free port, and listen returns the chosen one, so each
    // instance gets its own origin.
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    m_origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

ScriptedServer::~ScriptedServer()
{
    // Held responders still point at their sockets; let them go without writing.
    for (Held &held : m_held) {
        // The QPointer turns null once its socket is destroyed, so only live sockets are aborted.
        if (held.socket)
            held.socket->abort();
    }
}

void ScriptedServer::reset()
{
    // Held requests are left alone; they stay until releaseHeld or destruction.
    m_queues.clear();
    m_sticky.clear();
    m_requests.clear();
}

QList<RecordedRequest> ScriptedServer::requestsTo(const QString &path) const
{
    QList<RecordedRequest> matching;
    for (const RecordedRequest &request : m_requests) {
        if (request.path == path)
            matching.append(request);
    }
    return matching;
}

void ScriptedServer::answer(QHttpServerResponder &responder, const ScriptedReply &reply)
{
    // The integer is cast straight to the enum, so any status, such as 407 or 418, goes out
    // exactly as scripted.
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    bool typed = false;
    bool chunked = false;
    for (const auto &[key, value] : reply.headers) {
        responder.writeHeader(key, value);
        // Defaults fill only what the reply left out. Content-Type falls back to JSON.
        // Content-Length is skipped when a Transfer-Encoding was given, because a chunked body
        // carries its own framing.
        typed = typed || key.compare("Content-Type", Qt::CaseInsensitive) == 0;
        chunked = chunked || key.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0;
    }
    if (!typed)
        responder.writeHeader("Content-Type", "application/json");
    if (!chunked)
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

bool ScriptedServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    RecordedRequest recorded;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        recorded.method = "GET";
        break;
    case QHttpServerRequest::Method::Post:
        recorded.method = "POST";
        break;
    default:
        recorded.method = "OTHER";
        break;
    }
    // The path stays percent-encoded and gains '?' plus the query, so the record shows what the
    // client sent.
    recorded.path = request.url().path(QUrl::FullyEncoded);
    if (request.url().hasQuery())
        recorded.path += u'?' + request.url().query(QUrl::FullyEncoded);
    recorded.body = request.body();
    recorded.headers = request.headers();
    m_requests.append(recorded);

    // A queue that has been emptied stays in the hash, but the isEmpty check skips it, so the
    // sticky reply or the default applies again.
    ScriptedReply reply = ScriptedReply::json("{}");
    const QString path = request.url().path(QUrl::FullyEncoded);
    if (auto queue = m_queues.find(path); queue != m_queues.end() && !queue->isEmpty())
        reply = queue->dequeue();
    else if (auto sticky = m_sticky.constFind(path); sticky != m_sticky.constEnd())
        reply = *sticky;

    switch (reply.action) {
    case ScriptedReply::Action::Drop:
        socket->abort();
        break;
    case ScriptedReply::Action::Hold:
        // The responder moves to the heap so it outlives this call.
        m_held.push_back(Held{
            std::make_unique<QHttpServerResponder>(makeResponder(request, socket)), socket, reply});
        break;
    case ScriptedReply::Action::Answer: {
        QHttpServerResponder responder = makeResponder(request, socket);
        answer(responder, reply);
        break;
    }
    }
    // Emitted after the reply is written, dropped or held, so a listener already finds the request
    // in requests().
    emit requestRecorded();
    return true;
}

void ScriptedServer::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}

void ScriptedServer::releaseHeld()
{
    // Swapping first empties m_held, so heldCount reads 0 at once. Replies are written in arrival
    // order, and entries whose socket has gone are skipped and freed with the local vector.
    std::vector<Held> held;
    held.swap(m_held);
    for (Held &h : held) {
        if (h.socket)
            answer(*h.responder, h.reply);
    }
}

} // namespace veltrane::test
