// bench-app [runs]: launches menubar-app offscreen with a stored session (so no panel opens at
// start-up) and prints, for each run, the time from launch to the status item being set up,
// the resident memory once idle, and the resident memory after the sign-in panel has been
// opened and closed (asked for through a second launch with the debug hook).
#include "service/Preferences.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>

using namespace veltrane;

namespace {

QString appPath()
{
    return QDir(QStringLiteral(VELTRANE_BIN_DIR)).filePath(QStringLiteral("menubar-app"));
}

// Waits for a "veltrane-trace <ms> <what>" line and returns its time stamp.
std::optional<qint64> waitForMark(QProcess &p, const QByteArray &what, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            if (line.startsWith("veltrane-trace ") && line.endsWith(what))
                return line.split(' ').value(1).toLongLong();
        }
        if (p.state() != QProcess::Running)
            return std::nullopt;
        p.waitForReadyRead(200);
    }
    return std::nullopt;
}

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

struct Run
{
    qint64 startupMs = -1;
    double idleMiB = -1;
    double afterPanelMiB = -1;
};

std::optional<Run> runOnce(const QTemporaryDir &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("VELTRANE_CONFIG_DIR"), root.filePath(QStringLiteral("config")));
    // Nothing answers there: the start-up verification fails fast and keeps the session.
    for (const char *name :
         {"VELTRANE_SERVICE_BASE_URL", "VELTRANE_CROSSREF_ORIGIN", "VELTRANE_DOI_RESOLVER_ORIGIN"})
        env.insert(QLatin1StringView(name), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("VELTRANE_STARTUP_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("VELTRANE_DEBUG_HOOKS"), QStringLiteral("1"));

    QProcess app;
    app.setProcessEnvironment(env);
    app.setReadChannel(QProcess::StandardError);
    app.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    const qint64 launched = QDateTime::currentMSecsSinceEpoch();
    app.start(appPath(), {});
    app.waitForStarted(10000);
    Run run;
    const std::optional<qint64> ready = waitForMark(app, "status item ready");
    if (!ready) {
        std::fprintf(stderr, "menubar-app state %d exit %d: %s\n", int(app.state()), app.exitCode(),
                     app.readAllStandardError().constData());
        return std::nullopt;
    }
    run.startupMs = *ready - launched;

    QThread::msleep(1500); // let the start-up tasks finish and the heap settle
    run.idleMiB = residentMiB(app.processId());

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(appPath(), {QStringLiteral("--debug-panel-cycle")});
    second.waitForFinished(30000);
    if (waitForMark(app, "panel closed")) {
        QThread::msleep(1000);
        run.afterPanelMiB = residentMiB(app.processId());
    }
    app.terminate();
    app.waitForFinished(10000);
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication qapp(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QTemporaryDir root;
    QDir(root.path()).mkpath(QStringLiteral("home"));
    QDir(root.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(root.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A stored session, so that the start-up shows no sign-in panel.
    qputenv("VELTRANE_CONFIG_DIR", root.filePath(QStringLiteral("config")).toUtf8());
    Preferences::store().setValue(QLatin1StringView(Preferences::SessionToken),
                                  QStringLiteral("bench-session"));
    Preferences::store().setValue(QLatin1StringView(Preferences::UserName),
                                  QStringLiteral("Camille Martin"));
    Preferences::store().sync();

    std::printf("menubar-app: %s (offscreen platform, stored session, %d runs)\n",
                qPrintable(appPath()), runs);
    std::printf("%-4s %16s %14s %22s\n", "run", "status item (ms)", "idle RSS (MiB)",
                "after a panel (MiB)");
    QList<qint64> startups;
    QList<double> idle, after;
    for (int i = 1; i <= runs; ++i) {
        const std::optional<Run> r = runOnce(root);
        if (!r) {
            std::printf("%-4d menubar-app did not report its status item\n", i);
            return 1;
        }
        std::printf("%-4d %16lld %14.1f %22.1f\n", i, static_cast<long long>(r->startupMs),
                    r->idleMiB, r->afterPanelMiB);
        startups.append(r->startupMs);
        idle.append(r->idleMiB);
        after.append(r->afterPanelMiB);
    }
    std::sort(startups.begin(), startups.end());
    std::sort(idle.begin(), idle.end());
    std::sort(after.begin(), after.end());
    std::printf("median: %lld ms to the status item (target < 300), %.1f MiB idle, %.1f MiB after "
                "a panel (target < 60)\n",
                static_cast<long long>(startups[startups.size() / 2]), idle[idle.size() / 2],
                after[after.size() / 2]);
    return 0;
}
