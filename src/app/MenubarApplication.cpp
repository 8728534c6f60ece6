/*
 * Starts the tray application. If another instance already holds the lock, it hands over this
 * launch's arguments and exits. Otherwise it builds the application object and its services, such
 * as sound, announcer, opener, clock, updater and panel opener, and wires them into the delegate.
 * It then starts the status front and routes both first-launch and handed-over arguments. Every
 * service is a local of runMenubarApp, so the lambdas that capture them by reference stay valid
 * for as long as app.exec() runs.
 */
#include "app/MenubarApplication.h"
#include "platform/AppIdentity.h"

#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/DebugHooks.h"
#include "app/ExtensionPageLauncher.h"
#include "app/HostManifestWriter.h"
#include "app/MainMenu.h"
#include "app/PanelOpener.h"
#include "app/SingleInstance.h"
#include "app/StatusFrontSwitcher.h"
#include "app/StartupTrace.h"
#include "extension/NativeHostConstants.h"
#include "platform/Clock.h"
#include "platform/DesktopOpener.h"
#include "platform/ProcessStarter.h"
#include "platform/QtAnnouncer.h"
#include "platform/QtSoundCue.h"
#include "service/VeltraService.h"
#include "updates/QtAlertPresenter.h"
#include "updates/Updater.h"
#include "windows/ImportWindowManager.h"

#include <veltrane/BuildConfig.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QThreadPool>
#include <QTranslator>

#include <algorithm>
#include <cstdio>

namespace veltrane {
namespace {

// URLs of the companion scheme arrive as plain arguments; options are Qt's own.
QStringList positionalArguments(int argc, char **argv)
{
    QStringList out;
    // Index 0 is the program name and is skipped.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // Dash arguments are taken as Qt options and dropped, except the debug-hook and
        // extension-page options. For example, "-style x" loses "-style" and keeps "x", and a URL
        // is kept as is.
        if (!arg.startsWith(QLatin1Char('-')) || DebugHooks::isHookArgument(arg) ||
            ExtensionPageLauncher::isOption(arg))
            out.append(arg);
    }
    return out;
}

QStringList urlArguments(QStringList arguments)
{
    // What remains after the hook and extension-page options are removed is taken to be URLs.
    arguments.removeIf([](const QString &a) {
        return DebugHooks::isHookArgument(a) || ExtensionPageLauncher::isOption(a);
    });
    return arguments;
}

void loadFrenchTranslation(QApplication &app)
{
    // Parenting the translator to the application keeps it alive as long as the translations are
    // installed.
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        qCDebug(lcApp) << "qtbase_fr not found; Qt's own messages stay in English";
}

} // namespace

int runMenubarApp(int argc, char **argv)
{
    // Arguments are collected before any QApplication exists because a second launch hands them
    // over and returns without building one.
    const QStringList arguments = positionalArguments(argc, argv);
    SingleInstance instance(SingleInstance::defaultRuntimeDir());
    if (!instance.tryLock()) {
        if (instance.handOver(arguments))
            return 0;
        // Exit code 1 marks an instance that holds the lock but could not be reached within the
        // hand-over timeout.
        std::fprintf(stderr, "menubar-app: already running, but it did not answer\n");
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(AppIdentity::name());
    QApplication::setApplicationVersion(AppIdentity::shortVersion().value_or(QString()));
    QApplication::setDesktopFileName(QStringLiteral("veltrane"));
    // Closing the last panel window must not end a tray application; only the quit actions do.
    QApplication::setQuitOnLastWindowClosed(false);
    loadFrenchTranslation(app);
    // Listening starts only now because the local server needs the application object.
    instance.listen();

    QtSoundCue sound;
    QtAnnouncer announcer;
    QtDesktopOpener opener;
    SystemClock clock;
    QtAlertPresenter alerts;
    Updater updater({&sound, &opener, &alerts, &clock, [] { QCoreApplication::quit(); }},
                    Updater::defaultSettings());
    // The host executable is expected beside this one, so the manifests follow the installation
    // wherever it moves.
    const QString hostPath = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QLatin1StringView(nativehost::ExecutableName));

    AppDelegate::Services services;
    services.service = &VeltraService::shared();
    services.sound = &sound;
    services.announcer = &announcer;
    services.opener = &opener;
    services.clock = &clock;
    services.updater = &updater;
    PanelOpener panels(
        {&ImportWindowManager::shared(), {&VeltraService::shared(), &sound, &announcer}});
    services.showSignIn = [&panels](std::function<void()> afterSignIn) {
        panels.showAuth(std::move(afterSignIn));
    };
    services.showDOIImport = [&panels](std::optional<QString> doi) {
        panels.showDOIImport(std::move(doi));
    };
    services.showFileImport = [&panels] { panels.showFileImport(); };
    services.quit = [] { QCoreApplication::quit(); };
    // Folder checks and synced file writes, one per known browser: kept off the main thread so
    // the status item never waits on the disk. The global pool is drained when the application
    // object goes.
    services.registerExtension = [hostPath] {
        // The home path is read on the main thread when the task is queued, and the pool thread
        // gets copies of both strings.
        QThreadPool::globalInstance()->start([hostPath, home = QDir::homePath()] {
            HostManifestWriter::writeAll(home, hostPath);
        });
    };
    services.version = QCoreApplication::applicationVersion();
    AppDelegate delegate(std::move(services));

    ImportWindowManager::shared().setMainMenuFactory([] { return MainMenu::build(); });

    StatusFrontSwitcher fronts(delegate, StatusFrontSwitcher::systemDesktop());
    delegate.applicationDidFinishLaunching(fronts.start());

    // The first launch's own URLs take the same way as those a later launch hands over, once
    // the start-up sequence has returned.
    const QStringList launchURLs = urlArguments(arguments);
    // A queued call runs only once app.exec() has started, after applicationDidFinishLaunching has
    // returned.
    if (!launchURLs.isEmpty())
        QMetaObject::invokeMethod(
            &delegate, [&delegate, launchURLs] { delegate.applicationOpenURLs(launchURLs); },
            Qt::QueuedConnection);

    QtProcessStarter starter;
    ExtensionPageLauncher extensionPage(starter, QCoreApplication::applicationDirPath());
    extensionPage.handle(arguments);

    // What a later launch hands over: a benchmark's hook, the extension page, or URLs (none
    // brings the application forward).
    DebugHooks hooks(&panels);
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &delegate,
                     [&delegate, &hooks, &extensionPage](const QStringList &received) {
                         // A hook argument anywhere wins; otherwise the extension page gets the
                         // first chance, and only arguments it does not take reach the delegate.
                         if (std::ranges::any_of(received, &DebugHooks::isHookArgument))
                             hooks.handle(received);
                         else if (!extensionPage.handle(received))
                             delegate.handleLaunchArguments(received);
                     });

    return app.exec();
}

} // namespace veltrane
