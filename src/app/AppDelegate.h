#pragma once

#include "app/ConnectionCueTracker.h"
#include "app/StatusFront.h"
#include "app/StatusMenuModel.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace veltrane {

class Announcer;
class Clock;
class DesktopOpener;
class SoundCue;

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
        std::function<void()> showSignIn;        // opens the sign-in panel
        std::function<void()> showFileImport;    // opens the file import panel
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
    std::optional<QDateTime> m_lastUpdateCheckAt;
};

} // namespace veltrane
