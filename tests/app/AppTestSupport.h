#pragma once

#include "app/AppDelegate.h"
#include "app/PanelOpener.h"
#include "platform/Clock.h"
#include "platform/RecordingAnnouncer.h"
#include "platform/RecordingDesktopOpener.h"
#include "platform/RecordingSoundCue.h"
#include "service/AccountStore.h"
#include "service/Preferences.h"
#include "service/VeltraService.h"
#include "windows/ImportWindowManager.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace veltrane::test {

// Keeps the preferences of a test run in a folder of its own. Call before anything reads them.
inline void isolatePreferences(const QTemporaryDir &dir)
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("VELTRANE_CONFIG_DIR", dir.path().toUtf8());
}

inline void clearSession()
{
    AccountStore::shared().clearSession();
}

inline void storeSession(const QString &token, std::optional<QString> name = std::nullopt)
{
    AccountStore &account = AccountStore::shared();
    account.clearSession();
    account.setSessionToken(token);
    if (name)
        account.setUserName(*name);
}

// Coroutines with their inputs as parameters (copied into the frame), never lambdas whose
// captures die with the temporary closure.
inline QCoro::Task<> signInDemo(VeltraService *service, bool *done)
{
    co_await service->login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane"));
    *done = true;
}

inline QCoro::Task<> verifyOnce(VeltraService *service, bool *done)
{
    co_await service->verifySession();
    *done = true;
}

// A client of a service where nothing listens: every request is refused at once.
inline std::unique_ptr<VeltraService> unreachableService()
{
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:9"));
    return std::make_unique<VeltraService>(nowhere, nowhere, nowhere);
}

// An AppDelegate wired to recording fakes, a manual clock and a service of the test's choice.
struct DelegateRig
{
    // The panel actions are recorded in `opened`; realSignInPanel and realDOIPanel: they also
    // open the real panels.
    explicit DelegateRig(VeltraService *service, bool realSignInPanel = false,
                         bool realDOIPanel = true)
        : panels({&ImportWindowManager::shared(), {service, &sound, &announcer}})
    {
        AppDelegate::Services s;
        s.service = service;
        s.sound = &sound;
        s.announcer = &announcer;
        s.opener = &opener;
        s.clock = &clock;
        s.showSignIn = [this, realSignInPanel](std::function<void()> afterSignIn) {
            ++signInShown;
            opened.append(QStringLiteral("connexion"));
            lastAfterSignIn = afterSignIn;
            if (realSignInPanel)
                panels.showAuth(std::move(afterSignIn));
        };
        s.showDOIImport = [this, realDOIPanel](std::optional<QString> doi) {
            opened.append(doi ? QStringLiteral("doi:") + *doi : QStringLiteral("doi"));
            if (realDOIPanel)
                panels.showDOIImport(std::move(doi));
        };
        s.showFileImport = [this] {
            opened.append(QStringLiteral("fichier"));
            panels.showFileImport();
        };
        s.quit = [this] { ++quitRequested; };
        s.registerExtension = [this] { ++registrations; };
        s.version = QStringLiteral("1.0.0");
        delegate = std::make_unique<AppDelegate>(std::move(s));
    }

    PanelOpener panels;
    RecordingSoundCue sound;
    RecordingAnnouncer announcer;
    RecordingDesktopOpener opener;
    ManualClock clock;
    int signInShown = 0;
    // The panels opened, in order: "connexion", "doi" (entry) or "doi:" and the DOI; and the
    // continuation handed to the last sign-in panel.
    QStringList opened;
    std::function<void()> lastAfterSignIn;
    int quitRequested = 0;
    int registrations = 0;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace veltrane::test
