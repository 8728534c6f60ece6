#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>

namespace veltrane::test {

// A child started after this ends with the test process, even one that crashes, instead of
// outliving it with its pipes open.
inline void endWithParent(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Asks the child to end, and kills it when it has not after `graceMs`.
inline void stopProcess(QProcess &process, int graceMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace veltrane::test
