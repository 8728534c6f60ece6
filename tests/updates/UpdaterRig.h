/*
 * Builds one Updater for a test, wired to fake sound, opener, alert and clock services, with its
 * download folder inside a fresh temporary directory. Each test can then inspect what was played,
 * opened, shown and quit. The constructor body uses every member declared above `updater`, which
 * works because all members are constructed before the body runs.
 */
#pragma once

#include "StandinProcess.h"

#include "platform/Clock.h"
#include "platform/RecordingDesktopOpener.h"
#include "platform/RecordingSoundCue.h"
#include "updates/RecordingAlertPresenter.h"
#include "updates/UpdateChecker.h"
#include "updates/Updater.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace veltrane::test {

// An Updater wired to recording fakes, a manual clock and a throw-away download folder
// (a "tmp" folder inside the rig's own folder, so that its parent can be watched too).
struct UpdaterRig
{
    explicit UpdaterRig(const QUrl &service, const QUrl &serviceBase = {})
    {
        // The "tmp" subfolder must exist before its path goes into the Updater's settings; it
        // disappears together with the QTemporaryDir.
        QDir(folder.path()).mkpath(QStringLiteral("tmp"));
        Updater::Services services;
        services.sound = &sound;
        services.opener = &opener;
        services.alerts = &alerts;
        services.clock = &clock;
        // The quit hook only counts calls, so a test can assert that nothing asked to quit.
        services.quit = [this] { ++quits; };
        const Updater::Settings settings{UpdateChecker::manifestURL(service),
                                         QStringLiteral("1.0.0"),
                                         serviceBase.isEmpty() ? service : serviceBase,
                                         downloadFolder()};
        updater = std::make_unique<Updater>(std::move(services), settings);
    }

    QString downloadFolder() const { return folder.filePath(QStringLiteral("tmp")); }
    QString downloadPath(const QString &name) const { return QDir(downloadFolder()).filePath(name); }
    QStringList downloadFolderEntries() const
    {
        return QDir(downloadFolder())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir folder;
    RecordingSoundCue sound;
    RecordingDesktopOpener opener;
    RecordingAlertPresenter alerts;
    // A fixed instant, so time-based rules start from the same moment in every run.
    ManualClock clock{QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC)};
    int quits = 0;
    // Declared last so it is destroyed first, before the fakes it holds pointers to.
    std::unique_ptr<Updater> updater;
};

} // namespace veltrane::test
