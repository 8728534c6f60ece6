#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;

namespace veltrane {

// One menubar-app per user. The first launch takes a lock file and listens on a local socket
// that only the same user can reach; a later launch finds the lock taken, hands its
// arguments over that socket and leaves before building any window.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // runtimeDir: where the lock and the socket live (the user's XDG_RUNTIME_DIR).
    explicit SingleInstance(const QString &runtimeDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultRuntimeDir();

    // True when this process now holds the lock of the running instance. Needs no
    // application object, so a second launch can leave before building one.
    bool tryLock();
    // Starts listening for hand-overs (needs the event loop's application object).
    bool listen();
    // Sends `arguments` to the running instance; false when it could not be reached.
    bool handOver(const QStringList &arguments, int timeoutMs = 5000);

    QString socketPath() const;

signals:
    void argumentsReceived(const QStringList &arguments);

private:
    void acceptConnection();

    QString m_runtimeDir;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace veltrane
