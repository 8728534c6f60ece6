#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHash>
#include <QHttpServerResponder>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QQueue>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

namespace veltrane::test {

// What the server does with one request.
struct ScriptedReply
{
    enum class Action { Answer, Hold, Drop };

    static ScriptedReply json(const QByteArray &body, int status = 200)
    {
        return {Action::Answer, status, body, {}};
    }
    static ScriptedReply raw(const QByteArray &body, int status = 200,
                             QList<QPair<QByteArray, QByteArray>> headers = {})
    {
        return {Action::Answer, status, body, std::move(headers)};
    }
    // The body in chunks of 1 MiB, with no length announced before the first byte.
    static ScriptedReply chunked(const QByteArray &body, int status = 200)
    {
        constexpr qsizetype Chunk = 1024 * 1024;
        QByteArray framed;
        for (qsizetype at = 0; at < body.size(); at += Chunk) {
            const QByteArray part = body.mid(at, Chunk);
            framed += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
        }
        framed += "0\r\n\r\n";
        return {Action::Answer, status, framed, {{"Transfer-Encoding", "chunked"}}};
    }
    // Kept unanswered until releaseHeld(); the reply given is written then.
    static ScriptedReply held(const QByteArray &body, int status = 200)
    {
        return {Action::Hold, status, body, {}};
    }
    // The connection is closed without a reply.
    static ScriptedReply drop() { return {Action::Drop, 0, {}, {}}; }

    Action action = Action::Answer;
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

struct RecordedRequest
{
    QByteArray method;
    QString path;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    bool hasHeader(const QByteArray &name) const;
    QByteArray header(const QByteArray &name) const;
};

// A real HTTP server on 127.0.0.1 that records every request and answers from per-path queues.
// A path whose queue is empty answers its sticky reply, or 200 with "{}".
class ScriptedServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit ScriptedServer(QObject *parent = nullptr);
    ~ScriptedServer() override;

    QUrl origin() const { return m_origin; }
    void enqueue(const QString &path, const ScriptedReply &reply) { m_queues[path].enqueue(reply); }
    void setSticky(const QString &path, const ScriptedReply &reply) { m_sticky[path] = reply; }
    void reset();

    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    int heldCount() const { return int(m_held.size()); }
    // Answers the held requests in the order they arrived.
    void releaseHeld();

signals:
    void requestRecorded();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Held
    {
        std::unique_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket;
        ScriptedReply reply;
    };

    static void answer(QHttpServerResponder &responder, const ScriptedReply &reply);

    QUrl m_origin;
    QHash<QString, QQueue<ScriptedReply>> m_queues;
    QHash<QString, ScriptedReply> m_sticky;
    QList<RecordedRequest> m_requests;
    std::vector<Held> m_held;
};

} // namespace veltrane::test

Q_DECLARE_METATYPE(veltrane::test::ScriptedReply)
