/*
 * Keeps one instance per user with a lock file, and passes a later launch's arguments to the
 * running instance over a user-only local socket. The call order matters: tryLock first, then
 * either handOver (second launch) or listen (first launch, once the application object exists).
 * Incoming connections are read through per-socket framing buffers, and argumentsReceived is
 * emitted only when a client disconnects after sending well-formed frames.
 */
#include "app/SingleInstance.h"

#include "app/AppLog.h"
#include "app/ArgumentFrames.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace veltrane {

SingleInstance::SingleInstance(const QString &runtimeDir, QObject *parent)
    : QObject(parent), m_runtimeDir(runtimeDir)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultRuntimeDir()
{
    // RuntimeLocation can be empty on some systems; the temporary folder serves instead.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

QString SingleInstance::socketPath() const
{
    return QDir(m_runtimeDir).filePath(QStringLiteral("veltrane-menubar.socket"));
}

bool SingleInstance::tryLock()
{
    QDir().mkpath(m_runtimeDir);
    m_lock = std::make_unique<QLockFile>(
        QDir(m_runtimeDir).filePath(QStringLiteral("veltrane-menubar.lock")));
    // A lock left by a crashed instance is recognised by its dead process id, whatever its age.
    m_lock->setStaleLockTime(0);
    // A zero timeout makes tryLock return at once instead of waiting for another instance to
    // release the lock.
    return m_lock->tryLock(0);
}

bool SingleInstance::listen()
{
    // We hold the lock, so a socket file still there belongs to a dead instance.
    QLocalServer::removeServer(socketPath());
    m_server = new QLocalServer(this);
    // UserAccessOption restricts the socket file to the owning user.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    if (!m_server->listen(socketPath())) {
        qCWarning(lcApp) << "second launches cannot reach this instance:"
                         << m_server->errorString();
        return false;
    }
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // One buffer is shared by both handlers of this socket, so bytes read in readyRead and at
        // disconnect join the same frames.
        auto frames = std::make_shared<ArgumentFrames>();
        connect(socket, &QLocalSocket::readyRead, this, [socket, frames] {
            if (!frames->feed(socket->readAll())) {
                qCWarning(lcApp) << "dropping a hand-over that breaks the framing";
                socket->abort();
            }
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, frames] {
            socket->deleteLater();
            // Bytes still buffered at disconnect are fed before emitting; a framing error drops
            // the whole hand-over silently.
            if (!frames->feed(socket->readAll()))
                return;
            emit argumentsReceived(frames->arguments());
        });
        // A client that never sends nor leaves is not kept forever.
        QPointer<QLocalSocket> guard(socket);
        // The QPointer tells whether the socket was already deleted after disconnecting before the
        // ten-second timer fires.
        QTimer::singleShot(10000, this, [guard] {
            if (guard)
                guard->abort();
        });
    }
}

bool SingleInstance::handOver(const QStringList &arguments, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running instance may hold the lock but not listen yet (it is starting up).
    while (true) {
        socket.connectToServer(socketPath());
        // qMax keeps each wait at least 1 ms, since remainingTime() returns 0 once the deadline
        // has passed.
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired())
            return false;
        // Retries every 50 ms until the deadline; with the default 5000 ms that is about a hundred
        // attempts at most.
        QThread::msleep(50);
    }
    socket.write(ArgumentFrames::encode(arguments));
    // A single waitForBytesWritten may flush only part of the data, so it loops until nothing is
    // pending or the deadline fails a wait.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    socket.disconnectFromServer();
    // The disconnect can complete synchronously; waiting is needed only when the socket is still
    // closing, and its result does not affect the return value.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(int(qMax<qint64>(1, deadline.remainingTime())));
    return true;
}

} // namespace veltrane
