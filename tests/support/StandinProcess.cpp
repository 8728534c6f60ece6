/*
 * Runs the veltrane-standin server as a child tied to the test process, learns the address it
 * announces on its first output line, and reads back the request log it writes into a temporary
 * folder owned by the object. start must succeed before url() holds an address. requests() and
 * requestCount() reread the log file on every call, so each sees the requests logged up to that
 * moment. The destructor asks the child to stop and kills it after ten seconds.
 */
#include "StandinProcess.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

namespace veltrane::test {

QString StandinProcess::program()
{
    return QStringLiteral(VELTRANE_BIN_DIR "/veltrane-standin");
}

bool StandinProcess::available()
{
    return QFileInfo(program()).isExecutable();
}

StandinProcess::~StandinProcess()
{
    stopProcess(m_process, 10000);
}

bool StandinProcess::start(const QStringList &arguments, QString *error)
{
    // Returning false from the lambda lets each failure path report its reason and fail in one
    // `return fail(...)`.
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!available())
        return fail(QStringLiteral("no stand-in at ") + program());

    // Only stdout is piped back, so the line read below is the server's own output, while its
    // stderr goes straight to the test's stderr.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test that crashes must not leave its server running (nor its stderr pipe open).
    endWithParent(m_process);
    // The fixed arguments come first and the caller's extra arguments follow them; with port 0 the
    // actual address is known only from the announced line.
    m_process.start(program(), QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                           QStringLiteral("--request-log"), requestLogPath()} +
                                   arguments);
    if (!m_process.waitForStarted(10000))
        return fail(QStringLiteral("the stand-in did not start: ") + m_process.errorString());

    const QDeadlineTimer deadline(20000);
    // The loop waits for one complete line, giving each wait only the time left, and gives up
    // early if the child has already exited.
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return fail(QStringLiteral("the stand-in did not announce its address"));
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on ");
    if (!line.startsWith(prefix))
        return fail(QStringLiteral("unexpected first line: ") + line);
    m_url = QUrl(line.mid(prefix.size()));
    // A valid URL short-circuits to true; otherwise fail records the line and yields false.
    return m_url.isValid() || fail(QStringLiteral("not an address: ") + line);
}

QString StandinProcess::requestLogPath() const
{
    return m_folder.filePath(QStringLiteral("requests.log"));
}

QStringList StandinProcess::requests() const
{
    QFile log(requestLogPath());
    // With no log file yet, for example before any request, the result is an empty list.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Counts lines by prefix, so "GET " counts every GET, and "POST /a" also counts lines for "POST
// /ab".
int StandinProcess::requestCount(const QString &linePrefix) const
{
    int count = 0;
    for (const QString &line : requests())
        count += line.startsWith(linePrefix) ? 1 : 0;
    return count;
}

} // namespace veltrane::test
