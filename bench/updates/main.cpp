// bench-updates [megabytes]: starts veltrane-standin from the same folder with a generated
// installer of that size (100 MB by default), lets the updater find the newer version, accept
// it and download the installer into a throw-away folder, and prints the time taken and how
// much the resident memory grew meanwhile (the peak over the resident size just before the
// check). Installers must stream to disk: the growth should stay within 16 MB.
#include "StandinProcess.h"

#include "platform/Clock.h"
#include "platform/RecordingDesktopOpener.h"
#include "platform/RecordingSoundCue.h"
#include "updates/RecordingAlertPresenter.h"
#include "updates/UpdateChecker.h"
#include "updates/Updater.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace veltrane;

namespace {

constexpr double LimitMiB = 16.0;

double statusMiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Resets the kernel's peak resident size of this process, so that VmHWM afterwards is the peak
// of what follows. False where the kernel does not allow it.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    const qint64 bytes = megabytes * 1024 * 1024;

    if (!test::StandinProcess::available()) {
        std::printf("bench-updates: skipped, %s is not built\n",
                    qPrintable(test::StandinProcess::program()));
        return 0;
    }
    test::StandinProcess standin;
    QString error;
    if (!standin.start({QStringLiteral("--installer-size"), QString::number(bytes)}, &error)) {
        std::printf("bench-updates: %s\n", qPrintable(error));
        return 1;
    }
    const QUrl service = standin.url();

    QTemporaryDir folder;
    RecordingSoundCue sound;
    RecordingDesktopOpener opener;
    RecordingAlertPresenter alerts; // answers "Télécharger"
    SystemClock clock;
    Updater updater({&sound, &opener, &alerts, &clock, [] {}},
                    {UpdateChecker::manifestURL(service), QStringLiteral("1.0.0"), service,
                     folder.path()});

    // Everything the offer and the download add counts: the manifest request, the progress
    // dialog, the network thread and the transfer itself.
    double sampledPeak = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { sampledPeak = std::max(sampledPeak, statusMiB("VmRSS:")); });
    const double before = statusMiB("VmRSS:");
    const bool peakReset = resetPeak();
    QElapsedTimer elapsed;
    elapsed.start();
    sampler.start(5);
    QObject::connect(&updater, &Updater::downloadEnded, &app, &QCoreApplication::quit);
    QObject::connect(&updater, &Updater::checkEnded, &app, [&] {
        if (!updater.progressDialog() && opener.opened().isEmpty() && alerts.alerts().size() < 2)
            QCoreApplication::quit(); // no offer: nothing to download
    });
    updater.checkForUpdate();
    app.exec();
    sampler.stop();

    const double seconds = elapsed.nsecsElapsed() / 1e9;
    const double peak = peakReset ? statusMiB("VmHWM:") : sampledPeak;
    const QString saved = opener.opened().value(0).toLocalFile();
    const qint64 size = QFileInfo(saved).size();

    if (saved.isEmpty() || size != bytes) {
        std::printf("bench-updates: the download did not complete (%s)\n",
                    alerts.alerts().size() > 1 ? qPrintable(alerts.alerts().last().text) : "no file");
        return 1;
    }
    const double growth = peak - before;
    std::printf("installer            %lld MiB\n", static_cast<long long>(megabytes));
    std::printf("download time        %.2f s (%.0f MiB/s)\n", seconds,
                seconds > 0 ? megabytes / seconds : 0.0);
    std::printf("resident before      %.1f MiB\n", before);
    std::printf("resident peak        %.1f MiB (%s)\n", peak,
                peakReset ? "kernel peak" : "sampled every 5 ms");
    std::printf("growth               %.1f MiB (limit %.0f MiB: %s)\n", growth, LimitMiB,
                growth <= LimitMiB ? "within" : "OVER");
    return growth <= LimitMiB ? 0 : 1;
}
