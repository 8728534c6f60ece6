#pragma once

#include <QString>
#include <QStringList>

namespace veltrane::bench {

struct ChildOutcome
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1; // when it exited normally
    int signal = 0;    // when a signal ended it
    double wallSeconds = 0;
    long maxRssKiB = 0; // peak resident set size of the child alone

    bool succeeded() const { return started && !timedOut && signal == 0 && exitCode == 0; }
    QString describeFailure() const;
};

// Runs `program` with `arguments`, its standard output going to `stdoutPath` (created or
// truncated) and its standard error to /dev/null, and measures wall time and peak memory.
// A child still running after `timeoutSeconds` is killed with everything it started.
//
// Linux carries the peak memory of a process over exec(), so a child forked from this large
// benchmark would report the benchmark's own size. The child is therefore started through
// /usr/bin/time, a small process whose wait4() sees the true peak.
ChildOutcome runChild(const QString &program, const QStringList &arguments,
                      const QString &stdoutPath, double timeoutSeconds);

} // namespace veltrane::bench
