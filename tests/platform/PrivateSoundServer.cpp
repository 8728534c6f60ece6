/*
 * Runs a pulseaudio process of its own from a script written into m_folder, with one null sink and
 * a native socket in that folder, and waits until its log says it is up. start must succeed first:
 * it writes the client.conf and makes the client-home folder that clientEnvironment and
 * useInThisProcess point at. The server runs until stop, which both the destructor and a failed
 * start call; log lines printed after startup stay in the process buffer.
 */
#include "PrivateSoundServer.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace veltrane::test {

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Returns true only if the file opened and every byte was written; an existing file is
    // truncated.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

} // namespace

PrivateSoundServer::~PrivateSoundServer()
{
    stop();
}

QString PrivateSoundServer::address() const
{
    // This is the same socket path the startup script hands to the native protocol module, with
    // the unix: prefix that PULSE_SERVER takes.
    return QStringLiteral("unix:") + path(QStringLiteral("native"));
}

QProcessEnvironment PrivateSoundServer::clientEnvironment() const
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PULSE_SERVER"), address());
    // Without these libpulse reads the user's client.conf and writes a cookie into their home.
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), path(QStringLiteral("client.conf")));
    env.insert(QStringLiteral("PULSE_COOKIE"), path(QStringLiteral("client-cookie")));
    return env;
}

void PrivateSoundServer::useInThisProcess() const
{
    QProcessEnvironment env = clientEnvironment();
    // HOME and the XDG config and cache folders move into client-home, which start creates. Names
    // are taken as Latin-1 and values in the local 8-bit encoding.
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("client-home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("client-home/.config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("client-home/.cache")));
    for (const QString &name : env.keys())
        qputenv(name.toLatin1().constData(), env.value(name).toLocal8Bit());
}

bool PrivateSoundServer::start(QString *error)
{
    // Each check below stores its reason in *error and returns false in a single statement.
    const auto fail = [error](const QString &reason) {
        *error = reason;
        return false;
    };
    if (!m_folder.isValid())
        return fail(QStringLiteral("no temporary folder: ") + m_folder.errorString());
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty())
        return fail(QStringLiteral("pulseaudio is not installed"));

    // Only what the test needs: no hardware, no session bus, no automatic suspend of the
    // idle sink (its monitor must deliver silence too, so that a recording starts at once).
    const QByteArray script = "load-module module-null-sink sink_name=" + QByteArray(sinkName) +
                              " rate=44100 channels=2\n"
                              "load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                              path(QStringLiteral("native")).toUtf8() +
                              "\n"
                              "set-default-sink " +
                              QByteArray(sinkName) + "\n";
    QDir folder(m_folder.path());
    // server.pa holds the script above. client.conf turns off autospawn, so a client that cannot
    // reach the socket fails instead of starting a server of its own.
    if (!writeFile(path(QStringLiteral("server.pa")), script) ||
        !writeFile(path(QStringLiteral("client.conf")), "autospawn = no\n") ||
        !folder.mkpath(QStringLiteral("home")) || !folder.mkpath(QStringLiteral("runtime")) ||
        !folder.mkpath(QStringLiteral("client-home")))
        return fail(QStringLiteral("cannot prepare ") + m_folder.path());

    // Starts from the test's environment without the session bus, display or any Pulse settings,
    // then gives the server its own home, config and runtime folders inside the throw-away folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY",
                             "PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    m_process.setProcessEnvironment(env);
    // Log and errors share one channel, so the startup loop below reads both.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    endWithParent(m_process);
    // Root may run a per-user server too (it only warns), which is what CI machines need.
    m_process.start(program,
                    {QStringLiteral("-n"), QStringLiteral("-F"), path(QStringLiteral("server.pa")),
                     QStringLiteral("--daemonize=no"), QStringLiteral("--system=no"),
                     QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                     QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                     QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=info")});
    if (!m_process.waitForStarted(5000))
        return fail(QStringLiteral("pulseaudio did not start: ") + m_process.errorString());

    QByteArray log;
    const QDeadlineTimer deadline(10000);
    // The loop reads the log until the line pulseaudio prints when ready. If the 10 s deadline
    // passes or the process ends first, start fails.
    while (!log.contains("Daemon startup complete.")) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning) {
            // The process is stopped first, then whatever it printed is appended, so the reason
            // carries its whole log.
            stop();
            log += m_process.readAll();
            return fail(QStringLiteral("pulseaudio did not come up:\n") + QString::fromUtf8(log));
        }
        // This waits at most the time left; an empty read just loops back to the deadline check.
        m_process.waitForReadyRead(int(deadline.remainingTime()));
        log += m_process.readAll();
    }
    // The rest of its log is read by the event loop into the process buffer, so a full pipe
    // never stalls the server.
    return true;
}

void PrivateSoundServer::stop()
{
    // Called from the destructor and from a failed start.
    stopProcess(m_process, 5000);
}

} // namespace veltrane::test
