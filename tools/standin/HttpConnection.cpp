/*
 * Serves one TCP client as a strictly sequential HTTP/1.1 server. readAvailable() appends incoming
 * bytes to m_buffer and parseBuffered() cuts one request at a time out of it, emits requestReady()
 * and then pauses until respond() is called. startResponse() writes the head at once and
 * pumpBody() feeds the body in chunks as bytesWritten fires. Once the body is queued the
 * connection parses the next buffered request, closes, or stalls. A malformed request gets an
 * error reply from failAndClose() and the connection closes after it.
 */
#include "HttpConnection.h"

#include "StandinLog.h"

namespace veltrane {

namespace {
// Limits for one request: the header block up to its blank line, and the declared body length;
// past them the request is answered 431 or 413.
constexpr qsizetype MaxHeaderBytes = 64 * 1024;
constexpr qsizetype MaxBodyBytes = 16 * 1024 * 1024;
// A reply body goes out in chunks, never more than this much waiting in the socket's buffer.
constexpr qint64 ChunkBytes = 256 * 1024;
constexpr qint64 MaxQueuedBytes = 1024 * 1024;
} // namespace

// A code not listed here, such as one set by a fault, goes out with the phrase "Status".
QByteArray httpReasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

HttpConnection::HttpConnection(QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_socket(socket)
{
    // The socket becomes a child of the connection and is deleted with it; a disconnect deletes
    // the connection, and bytesWritten resumes a body that was held back.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket, &QTcpSocket::bytesWritten, this, &HttpConnection::pumpBody);
}

void HttpConnection::readAvailable()
{
    // After a refused request or a dropped reply the socket is closing; what still arrives
    // belongs to nobody.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    m_buffer += m_socket->readAll();
    parseBuffered();
}

void HttpConnection::parseBuffered()
{
    // respond() may run synchronously inside requestReady; the flag turns what would be
    // recursion (one level per pipelined request) into iterations of this loop.
    if (m_parsing)
        return;
    m_parsing = true;
    while (m_socket && !m_awaitingResponse) {
        if (!m_headerParsed) {
            while (m_buffer.startsWith("\r\n"))
                m_buffer.remove(0, 2);
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                // Without the blank line the header is incomplete; waiting gives up once more than
                // 64 KiB has piled up, since no acceptable header can end beyond that.
                if (m_buffer.size() > MaxHeaderBytes)
                    failAndClose(431);
                break;
            }
            if (end > MaxHeaderBytes) {
                failAndClose(431);
                break;
            }
            const QList<QByteArray> lines = m_buffer.left(end).split('\n');
            m_buffer.remove(0, end + 4);
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            // Parts are split on single spaces, so "GET  /a HTTP/1.1" with two spaces gives four
            // parts and is refused with 400.
            if (requestLine.size() != 3 || requestLine[0].isEmpty() || requestLine[1].isEmpty() ||
                !requestLine[2].startsWith("HTTP/1.")) {
                failAndClose(400);
                break;
            }
            m_current = HttpRequest{};
            m_current.method = requestLine[0];
            m_current.target = requestLine[1];
            bool malformed = false;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0) {
                    malformed = true;
                    break;
                }
                m_current.headers.append(
                    {line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            if (malformed) {
                failAndClose(400);
                break;
            }
            // Only bodies sized by Content-Length are read, so any Transfer-Encoding is answered
            // 501.
            if (!m_current.header("Transfer-Encoding").isEmpty()) {
                failAndClose(501);
                break;
            }
            const QByteArray lengthText = m_current.header("Content-Length");
            bool lengthOk = true;
            // No Content-Length means an empty body; a value such as "abc" or "-1" is refused with
            // 400.
            m_bodyLength = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&lengthOk);
            if (!lengthOk || m_bodyLength < 0) {
                failAndClose(400);
                break;
            }
            if (m_bodyLength > MaxBodyBytes) {
                failAndClose(413);
                break;
            }
            const QByteArray connection = m_current.header("Connection").toLower();
            // HTTP/1.0 closes unless the client asks for keep-alive; HTTP/1.1 keeps the connection
            // unless the client asks to close.
            m_keepAlive = requestLine[2] == "HTTP/1.0" ? connection.contains("keep-alive")
                                                       : !connection.contains("close");
            m_headerParsed = true;
            // 100 Continue is sent only while the body is still missing; a client whose body
            // already came with the header gets none.
            if (m_buffer.size() < m_bodyLength &&
                m_current.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        if (m_buffer.size() < m_bodyLength)
            break;
        m_current.body = m_buffer.left(m_bodyLength);
        m_buffer.remove(0, m_bodyLength);
        m_headerParsed = false;
        // Parsing pauses here until the reply is finished, so a request arriving behind this one
        // waits in m_buffer.
        m_awaitingResponse = true;
        emit requestReady(m_current);
    }
    m_parsing = false;
}

void HttpConnection::respond(const HttpResponse &response)
{
    // A second respond() for the same request, or one after the connection has closed, is ignored.
    if (!m_socket || !m_awaitingResponse || m_sending)
        return;
    if (response.drop) {
        qCDebug(lcStandin) << "dropping the connection instead of answering";
        closeConnection();
        return;
    }
    startResponse(response, m_keepAlive ? AfterBody::KeepOpen : AfterBody::Close);
}

void HttpConnection::failAndClose(int status)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = httpReasonPhrase(status) + '\n';
    // Clearing the request keeps a preceding HEAD from suppressing the error body in
    // startResponse().
    m_current = HttpRequest{};
    startResponse(response, AfterBody::Close);
}

void HttpConnection::startResponse(const HttpResponse &response, AfterBody after)
{
    // Content-Length always announces the full length, even when cutAfter sends less: with a
    // 1000-byte body and cutAfter 10 the client is promised 1000 bytes, gets 10, and then sees the
    // connection close or hang.
    const qint64 length = response.generatedLength.value_or(response.body.size());
    if (response.cutAfter)
        after = response.stallAfterCut ? AfterBody::Stall : AfterBody::Close;
    QByteArray head;
    head += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
            httpReasonPhrase(response.status) + "\r\n";
    head += "Server: veltrane-standin\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.extraHeaders)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    head += after == AfterBody::KeepOpen ? "Connection: keep-alive\r\n\r\n"
                                         : "Connection: close\r\n\r\n";
    m_socket->write(head);

    m_sending = true;
    m_generated = response.generatedLength.has_value();
    m_outBody = m_generated ? QByteArray() : response.body;
    m_outOffset = 0;
    // For HEAD the head keeps the body's Content-Length, but no body bytes are sent.
    m_outEnd = m_current.method == "HEAD" ? 0 : qMin(length, response.cutAfter.value_or(length));
    m_after = after;
    pumpBody();
}

void HttpConnection::closeConnection()
{
    m_awaitingResponse = false;
    m_buffer.clear();
    m_socket->disconnectFromHost();
}

void HttpConnection::pumpBody()
{
    if (!m_sending || !m_socket)
        return;
    // The queue is checked before each write, so up to one chunk beyond 1 MiB can be waiting; a
    // generated body is produced a chunk at a time and never held whole.
    while (m_outOffset < m_outEnd && m_socket->bytesToWrite() < MaxQueuedBytes) {
        const qint64 n = qMin(ChunkBytes, m_outEnd - m_outOffset);
        if (m_generated)
            m_socket->write(generatedBody(m_outOffset, n));
        else
            m_socket->write(m_outBody.constData() + m_outOffset, n);
        m_outOffset += n;
    }
    if (m_outOffset < m_outEnd)
        return; // bytesWritten brings us back
    m_sending = false;
    m_outBody.clear();
    switch (m_after) {
    case AfterBody::Stall:
        // The reply stays unfinished, and nothing after it is read, until the client leaves.
        qCDebug(lcStandin) << "holding the connection after" << m_outOffset << "body bytes";
        return;
    case AfterBody::Close:
        closeConnection();
        return;
    case AfterBody::KeepOpen:
        // The next pipelined request may already be buffered, so parsing resumes here instead of
        // waiting for more bytes.
        m_awaitingResponse = false;
        parseBuffered();
        return;
    }
}

} // namespace veltrane
