#pragma once

#include "app/AppDelegate.h"
#include "app/PanelOpener.h"
#include "platform/Clock.h"
#include "platform/RecordingAnnouncer.h"
#include "platform/RecordingDesktopOpener.h"
#include "platform/RecordingSoundCue.h"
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
    QSettings &store = Preferences::store();
    for (const char *key : {Preferences::SessionToken, Preferences::UserName,
                            Preferences::NbReferences, Preferences::NbDovadagraphies})
        store.remove(QLatin1StringView(key));
    store.sync();
}

inline void storeSession(const QString &token, std::optional<QString> name = std::nullopt)
{
    QSettings &store = Preferences::store();
    store.setValue(QLatin1StringView(Preferences::SessionToken), token);
    if (name)
        store.setValue(QLatin1StringView(Preferences::UserName), *name);
    else
        store.remove(QLatin1StringView(Preferences::UserName));
    store.sync();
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

// An AppDelegate wired to recording fakes, a manual clock and a service of the test's choice.
struct DelegateRig
{
    // realSignInPanel: the sign-in action opens the real panel (and is still counted).
    explicit DelegateRig(VeltraService *service, bool realSignInPanel = false)
        : panels({&ImportWindowManager::shared(), service, &sound, &announcer})
    {
        AppDelegate::Services s;
        s.service = service;
        s.sound = &sound;
        s.announcer = &announcer;
        s.opener = &opener;
        s.clock = &clock;
        s.showSignIn = [this, realSignInPanel] {
            ++signInShown;
            if (realSignInPanel)
                panels.showAuth();
        };
        s.showDOIImport = [this](std::optional<QString> doi) { panels.showDOIImport(doi); };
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
    int quitRequested = 0;
    int registrations = 0;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace veltrane::test
