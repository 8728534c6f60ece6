/*
 * Sends a hand-built HTTP/1.1 form POST over one persistent localhost socket and reads back
 * exactly one reply. The reply is read until the blank line that ends the headers, and then until
 * Content-Length more bytes have arrived. m_buffer carries bytes between calls, so the next post
 * starts with whatever followed the previous reply. Each wait gives up after 10 s.
 */
#include "RawHttpClient.h"

#include <QHostAddress>

bool RawHttpClient::connectTo(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return m_socket.waitForConnected(5000);
}

QByteArray RawHttpClient::post(const QByteArray &path, const QByteArray &body)
{
    QByteArray request = "POST " + path +
                         " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                         "Content-Type: application/x-www-form-urlencoded\r\n"
                         "Content-Length: " +
                         QByteArray::number(body.size()) +
                         "\r\n"
                         "Connection: keep-alive\r\n\r\n" +
                         body;
    m_socket.write(request);
    qsizetype headerEnd = -1;
    while ((headerEnd = m_buffer.indexOf("\r\n\r\n")) < 0) {
        if (!m_socket.waitForReadyRead(10000))
            return {};
        m_buffer += m_socket.readAll();
    }
    qsizetype length = 0;
    for (const QByteArray &line : m_buffer.left(headerEnd).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    const qsizetype total = headerEnd + 4 + length;
    while (m_buffer.size() < total) {
        if (!m_socket.waitForReadyRead(10000))
            return {};
        m_buffer += m_socket.readAll();
    }
    const QByteArray reply = m_buffer.mid(headerEnd + 4, length);
    // Only this reply's bytes are dropped, so any bytes after it stay buffered for the next call.
    m_buffer.remove(0, total);
    return reply;
}
