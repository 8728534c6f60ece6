/*
 * Runs one program under /usr/bin/time and reports how it ended, its wall time and its peak
 * resident memory. runChild builds the whole argument vector before fork(), because the child may
 * then only make async-signal-safe calls. The parent then polls waitpid() with growing sleeps
 * until the child ends or the time limit passes. Once the child has ended, the exit status is
 * decoded, time's own exit codes are mapped back onto the measured program, and the peak memory is
 * read from the file time wrote. ChildOutcome::describeFailure turns a failed outcome into one
 * short phrase.
 */
#include "ChildProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace veltrane::bench {

namespace {
constexpr char kTimeTool[] = "/usr/bin/time";
}

// The first cause that applies wins: not started, then timed out, then a signal, then the exit
// code. Wall time is printed with no decimals, so 30.4 s reads "timed out after 30 s".
QString ChildOutcome::describeFailure() const
{
    if (!started)
        return QStringLiteral("could not start");
    if (timedOut)
        return QStringLiteral("timed out after %1 s").arg(wallSeconds, 0, 'f', 0);
    if (signal != 0)
        return QStringLiteral("killed by signal %1").arg(signal);
    return QStringLiteral("exit code %1").arg(exitCode);
}

ChildOutcome runChild(const QString &program, const QStringList &arguments,
                      const QString &stdoutPath, double timeoutSeconds)
{
    ChildOutcome outcome;
    // The file is only created here and then closed, so that time can write into it by name; it is
    // reopened after the child ends to read the peak.
    QTemporaryFile rssFile(QDir::temp().filePath(QStringLiteral("bench-rss-XXXXXX")));
    // Returning the default outcome leaves started false, which describeFailure reports as "could
    // not start".
    if (!QFileInfo(QString::fromLatin1(kTimeTool)).isExecutable() || !rssFile.open())
        return outcome;
    rssFile.close();

    // Everything the child needs is prepared before fork(): after it, only async-signal-safe calls.
    QList<QByteArray> storage{kTimeTool, "--quiet", "--format=%M",
                              "--output=" + QFile::encodeName(rssFile.fileName()),
                              QFile::encodeName(program)};
    for (const QString &argument : arguments)
        storage.append(argument.toLocal8Bit());
    // These pointers point into storage, which must outlive execv in the child.
    std::vector<char *> argv;
    for (QByteArray &item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    const QByteArray outPath = QFile::encodeName(stdoutPath);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return outcome;
    if (pid == 0) {
        setpgid(0, 0); // so that a time-out kills the measured program too, not only time
        const int out = open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("/dev/null", O_WRONLY);
        // A child that cannot open its output or /dev/null exits with 126, which the parent then
        // reports as that exit code.
        if (out < 0 || err < 0)
            _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execv(argv[0], argv.data());
        // Reached only if execv failed; 127 is then read below as "not started".
        _exit(127);
    }
    outcome.started = true;

    int status = 0;
    auto pause = std::chrono::microseconds(100);
    for (;;) {
        // With WNOHANG, waitpid returns 0 while the child is still running.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == pid) {
            outcome.wallSeconds = elapsed;
            break;
        }
        if (done < 0)
            return outcome;
        if (elapsed > timeoutSeconds) {
            // The negative pid reaches the group the child made with setpgid; the second kill also
            // covers a child that has not yet made that group. waitpid then reaps it.
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            outcome.timedOut = true;
            outcome.wallSeconds = elapsed;
            return outcome;
        }
        // Short sleeps first so quick children are timed closely, longer ones later.
        std::this_thread::sleep_for(pause);
        // The pause doubles from 100 µs (200, 400, …, 3200) and then stays at 5000 µs.
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
    if (WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    // time exits with 127 when it cannot run the program, and with 128 + N when a signal ended it.
    if (outcome.exitCode == 127)
        outcome.started = false;
    else if (outcome.exitCode > 128) {
        // For example, exit 137 becomes signal 9 with exit code -1. An exit code of exactly 128 is
        // left as it is.
        outcome.signal = outcome.exitCode - 128;
        outcome.exitCode = -1;
    }
    if (rssFile.open())
        outcome.maxRssKiB = rssFile.readAll().trimmed().split('\n').last().toLong();
    return outcome;
}

} // namespace veltrane::bench
