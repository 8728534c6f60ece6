#include "HttpConnection.h"

#include "StandinLog.h"

namespace veltrane {

namespace {
constexpr qsizetype MaxHeaderBytes = 64 * 1024;
constexpr qsizetype MaxBodyBytes = 16 * 1024 * 1024;
} // namespace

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
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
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
            if (!m_current.header("Transfer-Encoding").isEmpty()) {
                failAndClose(501);
                break;
            }
            const QByteArray lengthText = m_current.header("Content-Length");
            bool lengthOk = true;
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
            m_keepAlive = requestLine[2] == "HTTP/1.0" ? connection.contains("keep-alive")
                                                       : !connection.contains("close");
            m_headerParsed = true;
            if (m_buffer.size() < m_bodyLength &&
                m_current.header("Expect").compare("100-continue", Qt::CaseInsensitive) == 0)
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        if (m_buffer.size() < m_bodyLength)
            break;
        m_current.body = m_buffer.left(m_bodyLength);
        m_buffer.remove(0, m_bodyLength);
        m_headerParsed = false;
        m_awaitingResponse = true;
        emit requestReady(m_current);
    }
    m_parsing = false;
}

void HttpConnection::respond(const HttpResponse &response)
{
    if (!m_socket || !m_awaitingResponse)
        return;
    m_awaitingResponse = false;
    if (response.drop) {
        qCDebug(lcStandin) << "dropping the connection instead of answering";
        m_buffer.clear();
        m_socket->disconnectFromHost();
        return;
    }
    writeResponse(response, m_keepAlive);
    if (!m_keepAlive) {
        m_socket->disconnectFromHost();
        return;
    }
    parseBuffered();
}

void HttpConnection::failAndClose(int status)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = httpReasonPhrase(status) + '\n';
    m_current = HttpRequest{};
    writeResponse(response, false);
    m_buffer.clear();
    m_socket->disconnectFromHost();
}

void HttpConnection::writeResponse(const HttpResponse &response, bool keepAlive)
{
    QByteArray out;
    out.reserve(256 + response.body.size());
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
           httpReasonPhrase(response.status) + "\r\n";
    out += "Server: veltrane-standin\r\n";
    if (!response.contentType.isEmpty())
        out += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &[name, value] : response.extraHeaders)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    if (m_current.method != "HEAD")
        out += response.body;
    m_socket->write(out);
}

} // namespace veltrane
