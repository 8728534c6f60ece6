#pragma once

#include "HttpMessage.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>

namespace veltrane {

// One client connection: a small HTTP/1.1 reader and writer with keep-alive. Requests are
// answered strictly one after another, so a held (delayed) reply keeps the following
// pipelined requests waiting in the buffer, as a single-threaded server would.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    explicit HttpConnection(QTcpSocket *socket, QObject *parent = nullptr);

    // Answers the request last announced by requestReady(); may be called later from a timer.
    void respond(const HttpResponse &response);

signals:
    void requestReady(const veltrane::HttpRequest &request);

private:
    void readAvailable();
    void parseBuffered();
    // What the connection does once a reply's body has been queued.
    enum class AfterBody { KeepOpen, Close, Stall };

    void failAndClose(int status);
    void startResponse(const HttpResponse &response, AfterBody after);
    void pumpBody();
    // Forgets what was read and closes once the socket has sent what it holds.
    void closeConnection();

    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    HttpRequest m_current;
    bool m_awaitingResponse = false;
    bool m_keepAlive = true;
    bool m_headerParsed = false;
    bool m_parsing = false;
    qsizetype m_bodyLength = 0;

    // The reply body being written, a chunk at a time as the socket drains.
    bool m_sending = false;
    bool m_generated = false;
    QByteArray m_outBody;
    qint64 m_outOffset = 0;
    qint64 m_outEnd = 0;
    AfterBody m_after = AfterBody::KeepOpen;
};

QByteArray httpReasonPhrase(int status);

} // namespace veltrane
