#pragma once

#include "app/ConnectionCueTracker.h"
#include "app/StatusFront.h"
#include "app/StatusMenuModel.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace veltrane {

class Announcer;
class Clock;
class DesktopOpener;
class SoundCue;
class Updater;

class VeltraService;

// The shell of the tray application: runs the start-up sequence, keeps the status menu in
// step with the login state and turns the menu's items into operations.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    // The parts of the desktop the shell talks to. Tests hand in recording fakes and their
    // own service; main() hands in the real ones.
    struct Services
    {
        VeltraService *service = nullptr;
        SoundCue *sound = nullptr;
        Announcer *announcer = nullptr;
        DesktopOpener *opener = nullptr;
        Clock *clock = nullptr;
        Updater *updater = nullptr; // update checks; none when null
        // Opens the sign-in panel; `afterSignIn`, when given, runs once a sign-in from that
        // panel succeeded while it was still on screen.
        std::function<void(std::function<void()> afterSignIn)> showSignIn;
        // Opens the DOI import panel: the entry without a DOI, the loading with one.
        std::function<void(std::optional<QString> doi)> showDOIImport;
        std::function<void()> showFileImport; // opens the file import panel
        std::function<void()> quit;              // ends the application
        std::function<void()> registerExtension; // writes the browser host manifests
        std::optional<QString> version;          // the application's short version
    };

    explicit AppDelegate(Services services, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The start-up sequence; the tasks it starts run once it has returned.
    void applicationDidFinishLaunching(StatusFront *front);

    const StatusMenuModel *menuModel() const { return m_menu ? &*m_menu : nullptr; }
    bool wasLoggedIn() const { return m_cue.wasLoggedIn(); }
    bool isInitialSetup() const { return m_cue.isInitialSetup(); }
    std::optional<QString> pendingDOI() const { return m_pendingDOI; }

    // Creates the status menu (rendered by `front`, which may be null) and refreshes it once.
    void setupStatusItem(StatusFront *front);

    // Moves the status menu to another front (the tray that appeared after start-up).
    void setStatusFront(StatusFront *front);

    // Runs the action of a chosen menu entry.
    void activate(MenuEntry::Role role);

    // The one entry point for URLs of the companion scheme, from the first launch's own
    // arguments and from later launches alike. Each URL is read as written; URLs of other
    // schemes are ignored.
    void applicationOpenURLs(const QStringList &urls);
    // What a later launch handed over: its URLs, or nothing, which brings the application
    // forward.
    void handleLaunchArguments(const QStringList &arguments);
    void confirmDOI(const QString &doi);
    void handleOpenApp();

public slots:
    // Recomputes the menu from the preferences store; safe to call from any thread.
    void refreshMenu();
    // The status menu is about to open.
    void menuWillOpen();

    void refreshCounts();
    void toggleAuth();
    void openContact();
    void showManualImport();
    void showDOIImport();
    void confirmPendingDOI();
    void quit();

signals:
    void menuChanged();
    // The tasks started by the start-up sequence have finished (the sign-in check included).
    void startupTasksFinished();
    // A verification started by the opening of the menu; tests count them.
    void menuVerificationStarted();

private:
    void registerExtensionIfNeeded();
    void playConnectionCue();
    void showSignIn(std::function<void()> afterSignIn = {});
    void openPendingDOIAfterSignIn(const QString &doi);
    void openDOIImport(std::optional<QString> doi);
    // Clears the pending DOI, refreshes the menu and opens the DOI panel for `doi`.
    void openPendingDOI(const QString &doi);
    void startLaunchUpdateCheck();
    void startMenuOpeningUpdateCheck();

    QCoro::Task<> startupVerification();
    QCoro::Task<> menuVerification();
    QCoro::Task<> refreshCountsTask();
    QCoro::Task<> toggleAuthTask(bool wasLoggedIn);

    Services m_services;
    QPointer<StatusFront> m_front;
    std::optional<StatusMenuModel> m_menu;
    ConnectionCueTracker m_cue;
    std::optional<QString> m_pendingDOI;
    bool m_panelOpenedByURL = false;
};

} // namespace veltrane
