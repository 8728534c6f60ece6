#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>

class QNetworkReply;

namespace veltrane {

// Reads one reply's body as it arrives, up to a limit, and ends a reply that has moved no byte
// for the transfer time-out. Qt's own transfer time-out cannot serve: it aborts the reply, and
// the user would read "L'opération est annulée" for a server that never answered; this reader
// remembers why it ended the reply, so a time-out and a cancel stay apart.
class ReplyReader : public QObject
{
    Q_OBJECT

public:
    // A reply from the service, Crossref or the resolver is a small JSON text; 16 MiB leaves
    // ample room and stops a runaway server from filling the memory.
    static constexpr qint64 DefaultMaxBodyBytes = 16 * 1024 * 1024;

    enum class End { Open, Finished, TimedOut, TooLarge };

    // Becomes a child of the reply and lives as long as it does.
    ReplyReader(QNetworkReply *reply, std::chrono::milliseconds timeout,
                qint64 maxBodyBytes = DefaultMaxBodyBytes);

    End end() const { return m_end; }
    // The whole body once the reply has finished; empty when it went over the limit.
    QByteArray takeBody();

private:
    void readAvailable();
    void checkDeclaredLength();
    void stop(End why);

    QNetworkReply *m_reply;
    QTimer m_stall;
    QByteArray m_body;
    qint64 m_maxBodyBytes;
    End m_end = End::Open;
};

} // namespace veltrane
