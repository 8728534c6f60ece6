/*
 * Starts the veltrane-standin executable from the build's binary folder and reads its first stdout
 * line, "listening on <url>", to learn the origin. The destructor asks the process to terminate
 * and kills it if it lingers.
 */
#include "StandinProcess.h"

#include <QDeadlineTimer>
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

StandinProcess::StandinProcess(const QStringList &arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program(), arguments);
    // If the process has not started within 10 s, the origin stays empty.
    if (!m_process.waitForStarted(10000))
        return;
    const QByteArray prefix = "listening on ";
    QDeadlineTimer deadline(20000);
    // Waits at most 20 s in all for a complete line and stops early if the process exits; any
    // other first line leaves the origin empty.
    while (!m_process.canReadLine() && m_process.state() == QProcess::Running &&
           !deadline.hasExpired())
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    const QByteArray line = m_process.readLine().trimmed();
    if (line.startsWith(prefix))
        m_origin = QUrl(QString::fromUtf8(line.mid(prefix.size())));
}

StandinProcess::~StandinProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Allows 10 s after terminate, then kills the process and waits up to 5 s more.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

} // namespace veltrane::test
