/*
 * Drives an update from the check to the quit. A check records its start time, fetches the
 * manifest, and offers the update with a sound and an alert. Accepting the offer validates the
 * installer URL, streams the installer into the download folder, and shows a non-modal progress
 * dialog. When the download finishes, a saved installer is opened and the application quits; a
 * failure is shown as an alert. At most one download runs at a time, tracked by m_download;
 * checkEnded and downloadEnded tell observers each phase is over.
 */
#include "updates/Updater.h"

#include "platform/Clock.h"
#include "platform/DesktopOpener.h"
#include "platform/SoundCue.h"
#include "service/Config.h"
#include "service/SharedNetwork.h"
#include "updates/AlertPresenter.h"
#include "updates/DownloadProgressText.h"
#include "updates/InstallerDownload.h"
#include "updates/InstallerSource.h"
#include "updates/UpdateAlerts.h"
#include "updates/UpdateChecker.h"
#include "updates/UpdateSchedule.h"
#include "updates/UpdatesLog.h"

#include <QDir>
#include <QProgressDialog>

namespace veltrane {

Updater::Settings Updater::defaultSettings()
{
    return Settings{UpdateChecker::manifestURL(), UpdateChecker::ownVersion(), Config::baseURL(),
                    QDir::tempPath()};
}

Updater::Updater(Services services, Settings settings, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_settings(std::move(settings))
{
    // Every pointer service must be set, while quit may be empty and is checked before use.
    Q_ASSERT(m_services.sound && m_services.opener && m_services.alerts && m_services.clock);
}

Updater::~Updater()
{
    // The dialog has no parent; the QPointer is null once it has closed and deleted itself, which
    // makes this a no-op.
    delete m_progress;
}

QProgressDialog *Updater::progressDialog() const
{
    return m_progress;
}

void Updater::checkAtLaunch()
{
    checkForUpdate();
}

bool Updater::checkIfDue()
{
    // Last check at 10:00: at 11:00 exactly nothing starts; at 11:00:01 a check starts.
    if (!updateCheckDue(m_lastUpdateCheckAt, m_services.clock->now()))
        return false;
    checkForUpdate();
    return true;
}

QCoro::Task<> Updater::checkForUpdate()
{
    // Set before the request: a failed or declined check also waits its hour.
    m_lastUpdateCheckAt = m_services.clock->now();
    emit checkStarted();
    // The Updater may be destroyed while the manifest request is pending; the guard stops the code
    // after the await from touching it.
    QPointer<Updater> self = this;
    const auto info =
        co_await UpdateChecker::checkForUpdate(m_settings.manifestURL, m_settings.ownVersion);
    if (!self)
        co_return;
    const QUrl installer = info ? QUrl(info->url, QUrl::StrictMode) : QUrl();
    if (!info || !installer.isValid()) {
        if (info)
            qCDebug(lcUpdates) << "the manifest's url does not form a URL:" << info->url;
        emit checkEnded();
        co_return;
    }
    // checkEnded comes from the offer's answer, not from here.
    offer(*info, installer);
}

void Updater::offer(const UpdateInfo &info, const QUrl &installer)
{
    m_services.sound->play(QStringLiteral("Son_MiseAJour"));
    QPointer<Updater> self = this;
    // The answer may arrive synchronously inside present, as RecordingAlertPresenter does, or
    // later from the box's signal; the guard drops an answer that comes after the Updater is gone.
    m_services.alerts->present(UpdateAlerts::offer(info), [self, installer](int answer) {
        if (!self)
            return;
        if (answer == UpdateAlerts::Download)
            self->downloadAndRunInstaller(installer);
        // Emitted after the download has started, so checkEnded means the offer was answered; the
        // download reports its own end with downloadEnded.
        emit self->checkEnded();
    });
}

void Updater::downloadAndRunInstaller(const QUrl &url)
{
    // The QPointer is non-null only between creation and downloadFinished.
    if (m_download) {
        // A second offer accepted while the first download runs: that one carries on.
        if (m_progress)
            m_progress->raise();
        return;
    }
    const std::optional<QString> name = InstallerSource::fileName(url);
    if (!name) {
        failDownload(QStringLiteral("L’adresse du programme d’installation ne nomme pas un "
                                    "fichier : ") +
                     url.toDisplayString());
        return;
    }
    if (!InstallerSource::schemeAllowed(url, m_settings.serviceBase)) {
        failDownload(QStringLiteral("Le programme d’installation doit être téléchargé par une "
                                    "connexion sécurisée (https) : ") +
                     url.toDisplayString());
        return;
    }

    // Parented to the Updater, so a running download is abandoned with it; the destination is the
    // folder joined with the checked name, such as "<temp>/setup.exe".
    m_download = new InstallerDownload(url, QDir(m_settings.downloadFolder).filePath(*name), this);
    connect(m_download, &InstallerDownload::finished, this, &Updater::downloadFinished);
    // The dialog and its connections must exist before start(), which may emit finished() before
    // returning; downloadFinished then closes the dialog instead of leaving one open after the
    // download has ended.
    showProgress(*name);
    m_download->start(sharedNetworkAccessManager());
}

void Updater::showProgress(const QString &fileName)
{
    const auto label = [fileName](qint64 received, qint64 total) {
        return QStringLiteral("Téléchargement de ") + fileName + QStringLiteral("…\n") +
               downloadProgressText(received, total);
    };
    m_progress = new QProgressDialog;
    m_progress->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal: a modal progress dialog spins the event loop from inside setValue().
    m_progress->setWindowModality(Qt::NonModal);
    m_progress->setWindowTitle(QStringLiteral("Mise à jour"));
    m_progress->setLabelText(label(0, -1));
    m_progress->setCancelButtonText(QStringLiteral("Annuler"));
    // A 0–0 range shows the busy bar until a total size makes a percentage possible.
    m_progress->setRange(0, 0);
    // Reaching 100 neither hides nor resets the dialog; only downloadFinished closes it.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    // "Annuler", Escape and closing the window all stop the download.
    connect(m_progress, &QProgressDialog::canceled, m_download, &InstallerDownload::cancel);
    connect(m_progress, &QProgressDialog::rejected, m_download, &InstallerDownload::cancel);
    // The dialog is the context, so this connection ends when the dialog deletes itself; that
    // keeps the captured raw pointer valid.
    connect(m_download, &InstallerDownload::progressed, m_progress,
            [dialog = m_progress.data(), label](qint64 received, qint64 total) {
                // A negative percent means the total is unknown; the range switches to 0–100 once,
                // on the first known percentage.
                if (const int percent = downloadPercent(received, total); percent >= 0) {
                    if (dialog->maximum() != 100)
                        dialog->setRange(0, 100);
                    dialog->setValue(percent);
                }
                dialog->setLabelText(label(received, total));
            });
    m_progress->show();
    m_progress->raise();
    m_progress->activateWindow();
}

void Updater::downloadFinished()
{
    // m_download is cleared first so that a later offer can start a new download; deleteLater
    // keeps the object readable for the outcome and destination below.
    InstallerDownload *download = m_download;
    m_download = nullptr;
    download->deleteLater();
    // The dialog deletes itself on close, which nulls m_progress.
    if (m_progress)
        m_progress->close();
    switch (download->outcome()) {
    case InstallerDownload::Outcome::Saved:
        m_services.opener->open(QUrl::fromLocalFile(download->destination()));
        // Whether or not the desktop could open it, the application makes way for it.
        if (m_services.quit)
            m_services.quit();
        break;
    case InstallerDownload::Outcome::Failed:
        // failDownload emits downloadEnded itself, so this case returns rather than emitting it
        // twice.
        failDownload(download->errorText());
        return;
    case InstallerDownload::Outcome::Cancelled:
    // Cancelled and Running end quietly, with no alert, only downloadEnded.
    case InstallerDownload::Outcome::Running:
        break;
    }
    emit downloadEnded();
}

void Updater::failDownload(const QString &description)
{
    qCDebug(lcUpdates) << "download failed:" << description;
    // An empty callback: both presenters check it before calling, so the failure alert expects no
    // answer.
    m_services.alerts->present(UpdateAlerts::downloadFailure(description), {});
    emit downloadEnded();
}

} // namespace veltrane
