// Renders the sign-in panel, the file import panel's phases, the tray menu and the window used
// where there is no tray into PNG files, offscreen, so that their look can be reviewed without a
// desktop.
#include "FileImportScreenshots.h"

#include "app/FallbackMenuWindow.h"
#include "app/MainMenu.h"
#include "app/MenuRenderer.h"
#include "app/StatusMenuModel.h"
#include "platform/AppIdentity.h"
#include "service/Preferences.h"
#include "workflows/signin/AuthView.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "windows/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>

using namespace veltrane;

namespace {

const LoginSnapshot signedOut{false, std::nullopt, std::nullopt, std::nullopt};
const LoginSnapshot signedIn{true, QStringLiteral("Camille Martin"), 42, 3};

bool renderPanel(const QDir &out, const QString &name)
{
    ClosableWindow window;
    window.setWindowTitle(AppIdentity::nameWithVersion(AppIdentity::shortVersion()));
    window.setMenuBar(MainMenu::build());
    window.setContent(new AuthView([] {}));
    window.show();
    QCoreApplication::processEvents();
    return renderToPng(&window, out.filePath(name));
}

bool renderMenu(const QDir &out, const QString &name, const LoginSnapshot &login)
{
    StatusMenuModel model(QCoreApplication::applicationVersion());
    model.refresh(login);
    QMenu menu;
    MenuRenderer renderer(&menu);
    renderer.render(model);
    menu.adjustSize();
    return renderToPng(&menu, out.filePath(name));
}

bool renderFallback(const QDir &out, const QString &name, const LoginSnapshot &login)
{
    StatusMenuModel model(QCoreApplication::applicationVersion());
    model.refresh(login);
    FallbackMenuWindow window;
    window.render(model);
    window.show();
    QCoreApplication::processEvents();
    return renderToPng(&window, out.filePath(name));
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    qputenv("VELTRANE_CONFIG_DIR", config.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    QDir().mkpath(out.path());

    bool ok = renderPanel(out, QStringLiteral("sign-in-first-use.png"));
    Preferences::store().setValue(QLatin1StringView(Preferences::LastEmail),
                                  QStringLiteral("camille.martin@exemple.fr"));
    ok = renderPanel(out, QStringLiteral("sign-in-remembered-address.png")) && ok;
    ok = renderMenu(out, QStringLiteral("tray-menu-signed-out.png"), signedOut) && ok;
    ok = renderMenu(out, QStringLiteral("tray-menu-signed-in.png"), signedIn) && ok;
    ok = renderFallback(out, QStringLiteral("no-tray-window-signed-out.png"), signedOut) && ok;
    ok = renderFallback(out, QStringLiteral("no-tray-window-signed-in.png"), signedIn) && ok;
    ok = renderFileImportPhases(out) && ok;
    std::printf("screenshots in %s\n", qPrintable(QDir(out).absolutePath()));
    return ok ? 0 : 1;
}
