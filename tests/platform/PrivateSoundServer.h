#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace veltrane::test {

// A PulseAudio server of the test's own, in a throw-away folder, with one null sink whose
// monitor can be recorded. It listens on a socket in that folder only, touches no session bus
// and no user folder, and ends with the object (or with the test process).
class PrivateSoundServer
{
public:
    static constexpr const char *sinkName = "capture";

    PrivateSoundServer() = default;
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    // Starts the server and waits, at most a few seconds, until it accepts clients; false,
    // with the reason in *error, when no server can run here.
    bool start(QString *error);
    void stop();

    // What a client needs to reach this server and nothing else: PULSE_SERVER, and its own
    // client configuration and cookie inside the throw-away folder.
    QProcessEnvironment clientEnvironment() const;
    // Points this process's sound clients at the server, with a throw-away home so that
    // libpulse and GStreamer's plugin cache write nothing in the user's. Call it before
    // anything asks Qt Multimedia for devices: it connects to a server once.
    void useInThisProcess() const;
    QString address() const;
    QString monitorSource() const
    {
        return QString::fromLatin1(sinkName) + QStringLiteral(".monitor");
    }

private:
    QString path(const QString &name) const { return m_folder.filePath(name); }

    // Short, whatever TMPDIR says: the server's socket path must fit in 107 bytes.
    QTemporaryDir m_folder{QStringLiteral("/tmp/veltrane-sound-XXXXXX")};
    QProcess m_process;
};

} // namespace veltrane::test
