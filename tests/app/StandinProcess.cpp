#include "StandinProcess.h"

#include <QDeadlineTimer>
#include <QDir>

#include <sys/prctl.h>

#include <csignal>

StandinProcess::~StandinProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
}

bool StandinProcess::start(const QStringList &arguments)
{
    // Its stderr is not ours: an inherited pipe would keep ctest waiting if the test died.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // And it ends with the test process, even when that one crashes.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(
        QDir(QStringLiteral(VELTRANE_BIN_DIR)).filePath(QStringLiteral("veltrane-standin")),
        QStringList{QStringLiteral("--port"), QStringLiteral("0")} + arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(20000);
    while (!m_process.canReadLine()) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    }
    const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
    const QString prefix = QStringLiteral("listening on ");
    if (!line.startsWith(prefix))
        return false;
    m_base = QUrl(line.mid(prefix.size()));
    return m_base.isValid();
}
