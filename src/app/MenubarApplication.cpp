#include "app/MenubarApplication.h"
#include "platform/AppIdentity.h"

#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/DebugHooks.h"
#include "app/FallbackMenuWindow.h"
#include "app/HostManifestWriter.h"
#include "app/MainMenu.h"
#include "app/PanelOpener.h"
#include "app/SingleInstance.h"
#include "app/StartupTrace.h"
#include "app/TrayStatusFront.h"
#include "extension/NativeHostConstants.h"
#include "platform/Clock.h"
#include "platform/DesktopOpener.h"
#include "platform/QtAnnouncer.h"
#include "platform/QtSoundCue.h"
#include "service/VeltraService.h"
#include "windows/ImportWindowManager.h"

#include <veltrane/BuildConfig.h>

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace veltrane {
namespace {

// URLs of the companion scheme arrive as plain arguments; options are Qt's own.
QStringList positionalArguments(int argc, char **argv)
{
    QStringList out;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!arg.startsWith(QLatin1Char('-')) || DebugHooks::isHookArgument(arg))
            out.append(arg);
    }
    return out;
}

void loadFrenchTranslation(QApplication &app)
{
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
    const QStringList arguments = positionalArguments(argc, argv);
    SingleInstance instance(SingleInstance::defaultRuntimeDir());
    if (!instance.tryLock()) {
        if (instance.handOver(arguments))
            return 0;
        std::fprintf(stderr, "menubar-app: already running, but it did not answer\n");
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(AppIdentity::name());
    QApplication::setApplicationVersion(AppIdentity::shortVersion().value_or(QString()));
    QApplication::setDesktopFileName(QStringLiteral("veltrane"));
    QApplication::setQuitOnLastWindowClosed(false);
    loadFrenchTranslation(app);
    instance.listen();

    QtSoundCue sound;
    QtAnnouncer announcer;
    QtDesktopOpener opener;
    SystemClock clock;
    const QString hostPath = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QLatin1StringView(nativehost::ExecutableName));

    AppDelegate::Services services;
    services.service = &VeltraService::shared();
    services.sound = &sound;
    services.announcer = &announcer;
    services.opener = &opener;
    services.clock = &clock;
    PanelOpener panels(
        {&ImportWindowManager::shared(), &VeltraService::shared(), &sound, &announcer});
    services.showSignIn = [&panels] { panels.showAuth(); };
    services.showFileImport = [&panels] { panels.showFileImport(); };
    services.quit = [] { QCoreApplication::quit(); };
    // Folder checks and synced file writes, one per known browser: kept off the main thread so
    // the status item never waits on the disk. The global pool is drained when the application
    // object goes.
    services.registerExtension = [hostPath] {
        QThreadPool::globalInstance()->start([hostPath, home = QDir::homePath()] {
            HostManifestWriter::writeAll(home, hostPath);
        });
    };
    services.version = QCoreApplication::applicationVersion();
    AppDelegate delegate(std::move(services));

    ImportWindowManager::shared().setMainMenuFactory([] { return MainMenu::build(); });

    StatusFront *front = nullptr;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        front = new TrayStatusFront(&delegate);
    } else {
        qCInfo(lcApp) << "no system tray; the status menu gets a window of its own";
        front = new FallbackStatusFront(&delegate);
    }
    delegate.applicationDidFinishLaunching(front);

    // A tray that comes up after us (a panel restarted, an extension enabled) takes the menu
    // over from the window.
    QTimer trayWatch;
    if (qobject_cast<FallbackStatusFront *>(front)) {
        QObject::connect(&trayWatch, &QTimer::timeout, &delegate, [&] {
            if (!QSystemTrayIcon::isSystemTrayAvailable())
                return;
            trayWatch.stop();
            StatusFront *old = front;
            front = new TrayStatusFront(&delegate);
            delegate.setStatusFront(front);
            old->deleteLater();
        });
        trayWatch.start(5000);
    }

    DebugHooks hooks(&panels);
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &hooks, &DebugHooks::handle);

    return app.exec();
}

} // namespace veltrane
