#pragma once

#include "updates/UpdateInfo.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QProgressDialog;

namespace veltrane {

class AlertPresenter;
class Clock;
class DesktopOpener;
class InstallerDownload;
class SoundCue;

// The shell's side of updates: when to look for a newer version, the offer, the download of
// the installer with its progress, and handing the installer to the desktop before quitting.
class Updater : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        SoundCue *sound = nullptr;
        DesktopOpener *opener = nullptr;
        AlertPresenter *alerts = nullptr;
        Clock *clock = nullptr;
        std::function<void()> quit; // ends the application so the installer can replace it
    };
    struct Settings
    {
        QUrl manifestURL;
        QString ownVersion;
        QUrl serviceBase;       // decides whether an installer may come over plain http
        QString downloadFolder; // where the installer is saved: the temporary folder
    };
    // The published manifest, the project version, the service origin and the temporary folder.
    static Settings defaultSettings();

    Updater(Services services, Settings settings, QObject *parent = nullptr);
    ~Updater() override;

    // The check at launch, unconditional.
    void checkAtLaunch();
    // The check when the status menu opens: only when none has started yet or the last one
    // started more than an hour ago. Returns whether one started.
    bool checkIfDue();

    // Records the start time, fetches the manifest and offers a newer version. Never fails.
    QCoro::Task<> checkForUpdate();
    // Downloads the installer into the download folder under its published name, opens it
    // with the desktop's default handler and quits; a failure is shown and the app runs on.
    void downloadAndRunInstaller(const QUrl &url);

    std::optional<QDateTime> lastUpdateCheckAt() const { return m_lastUpdateCheckAt; }
    QProgressDialog *progressDialog() const;

signals:
    void checkStarted();
    // The check has ended: nothing newer, a failure, or the offer answered.
    void checkEnded();
    // The download has ended: opened, failed (alert shown) or cancelled.
    void downloadEnded();

private:
    void offer(const UpdateInfo &info, const QUrl &installer);
    void showProgress(const QString &fileName);
    void downloadFinished();
    void failDownload(const QString &description);

    Services m_services;
    Settings m_settings;
    std::optional<QDateTime> m_lastUpdateCheckAt;
    QPointer<InstallerDownload> m_download;
    QPointer<QProgressDialog> m_progress;
};

} // namespace veltrane
