#pragma once

#include <QByteArray>
#include <QTcpSocket>

// One keep-alive HTTP/1.1 connection driven by hand: the floor a client library cannot beat.
class RawHttpClient
{
public:
    bool connectTo(quint16 port);
    // Sends a form POST and returns the body of the reply, or an empty array on failure.
    QByteArray post(const QByteArray &path, const QByteArray &body);

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};
