// extension-page: the window that tells whether the Veltrane browser extension is enabled and
// opens the browser's extension settings. A program of its own so that Qt WebEngine is loaded
// only when this page opens, never by the tray application.
#include "hostpage/ExtensionSettingsOpener.h"
#include "hostpage/ExtensionStateReader.h"
#include "hostpage/ViewController.h"
#include "hostpage/WebEnginePageSurface.h"
#include "platform/ProcessStarter.h"

#include <veltrane/BuildConfig.h>

#include <QApplication>
#include <QWebEngineView>

#include <unistd.h>

using namespace veltrane;

int main(int argc, char **argv)
{
    // Chromium refuses to start as root with its sandbox on. The page loads only its own
    // resource files (the guard blocks everything else), so it runs without one there.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Extension du navigateur"));
    QApplication::setApplicationVersion(QLatin1StringView(build::ProjectVersion));
    QApplication::setDesktopFileName(QStringLiteral("veltrane"));

    const UserFolders folders = UserFolders::fromEnvironment();
    WebEnginePageSurface surface;
    ViewController::Services services;
    services.readState = [folders] { return ExtensionStateReader(folders).read(); };
    services.openSettings = [folders] {
        QtProcessStarter starter;
        return ExtensionSettingsOpener(folders, starter).open();
    };
    services.quit = [] { QCoreApplication::quit(); };
    ViewController controller(&surface, std::move(services));
    controller.viewDidLoad();

    QWebEngineView *view = surface.view();
    view->setWindowTitle(QStringLiteral("Extension du navigateur – Veltrane"));
    view->setAccessibleName(QStringLiteral("Extension du navigateur"));
    view->resize(560, 440);
    view->show();
    return app.exec();
}
