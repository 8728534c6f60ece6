#include "ChildProcess.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace veltrane::bench {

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
    // Everything the child needs is prepared before fork(): after it, only async-signal-safe calls.
    QList<QByteArray> storage{program.toLocal8Bit()};
    for (const QString &argument : arguments)
        storage.append(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);
    const QByteArray outPath = stdoutPath.toLocal8Bit();

    ChildOutcome outcome;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return outcome;
    if (pid == 0) {
        const int out = open(outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("/dev/null", O_WRONLY);
        if (out < 0 || err < 0)
            _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    outcome.started = true;

    int status = 0;
    rusage usage{};
    auto pause = std::chrono::microseconds(100);
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == pid) {
            outcome.wallSeconds = elapsed;
            break;
        }
        if (done < 0)
            return outcome;
        if (elapsed > timeoutSeconds) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            outcome.timedOut = true;
            outcome.wallSeconds = elapsed;
            return outcome;
        }
        // Short sleeps first so quick children are timed closely, longer ones later.
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
    outcome.maxRssKiB = usage.ru_maxrss;
    if (WIFEXITED(status))
        outcome.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        outcome.signal = WTERMSIG(status);
    if (outcome.exitCode == 127)
        outcome.started = false;
    return outcome;
}

} // namespace veltrane::bench
