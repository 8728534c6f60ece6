/*
 * Runs the veltrane-standin program as a child process for tests, reads the address it reports,
 * and reads back the request log it writes into a temporary folder the object owns. start must
 * succeed before url() holds anything. The destructor stops the process if it is still running.
 */
#include "StandinProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <csignal>
#include <sys/prctl.h>

namespace veltrane::test {

StandinProcess::StandinProcess(QStringList extraArguments) : m_arguments(std::move(extraArguments))
{
}

StandinProcess::~StandinProcess()
{
    // Asks with terminate first, kills after 10 s, then waits up to 5 s more so the object is not
    // gone while the process is still exiting.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool StandinProcess::start(QString *error)
{
    const QString program = QStringLiteral(VELTRANE_BIN_DIR "/veltrane-standin");
    if (!QFileInfo(program).isExecutable()) {
        *error = QStringLiteral("no stand-in at ") + program;
        return false;
    }
    // Port 0 leaves the choice of port to the server; the real address is read from its first line
    // of output.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"),
                          QStringLiteral("--request-log"), m_folder.filePath("requests.log")};
    arguments += m_arguments;
    // Only standard error is forwarded to the test's own; standard output stays readable for the
    // listening line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes must not leave its server running.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(program, arguments);

    QSignalSpy output(&m_process, &QProcess::readyReadStandardOutput);
    const QDeadlineTimer deadline(20000);
    // Polls in 200 ms steps for a whole line, for at most 20 s, and stops early if the process has
    // exited.
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired()) {
            *error = QStringLiteral("the stand-in did not start: ") + m_process.errorString();
            return false;
        }
        output.wait(200);
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on ");
    if (!line.startsWith(prefix)) {
        *error = QStringLiteral("unexpected first line: ") + line;
        return false;
    }
    m_url = QUrl(line.mid(prefix.size()));
    // False when the text after the prefix is not a valid URL.
    return m_url.isValid();
}

QStringList StandinProcess::requests() const
{
    QFile log(m_folder.filePath("requests.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // Empty lines are skipped, so a trailing newline adds no entry; a log that cannot be opened
    // gives an empty list.
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

int StandinProcess::loginRequests() const
{
    int count = 0;
    for (const QString &line : requests())
        count += line.startsWith(QLatin1String("POST /Ajax/Login.php")) ? 1 : 0;
    return count;
}

} // namespace veltrane::test
