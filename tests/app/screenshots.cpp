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
#include "service/VeltraService.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "windows/Screenshot.h"
#include "workflows/doiimport/DOIImportFlowView.h"
#include "workflows/doiimport/DOIManageView.h"
#include "workflows/doiimport/ManualDOIView.h"
#include "workflows/shared/ManageFieldsView.h"
#include "workflows/signin/AuthView.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstdio>

using namespace veltrane;

namespace {

// A signed-out and a signed-in login state, shared by the menu and window renders below.
const LoginSnapshot signedOut{false, std::nullopt, std::nullopt, std::nullopt};
const LoginSnapshot signedIn{true, QStringLiteral("Camille Martin"), 42, 3};

// AuthView reads its address from the preferences when built, so the same call shows an empty
// address before LastEmail is stored and the remembered one after.
bool renderPanel(const QDir &out, const QString &name)
{
    ClosableWindow window;
    window.setWindowTitle(AppIdentity::nameWithVersion());
    window.setMenuBar(MainMenu::build());
    // A no-op success action, and no service given, so the panel uses the shared one.
    window.setContent(new AuthView([] {}));
    window.show();
    // Processing events lets the window show and lay out before it is rendered.
    QCoreApplication::processEvents();
    return renderToPng(&window, out.filePath(name));
}

// The menu is filled from the model but never shown; adjustSize gives it the size it would open
// with.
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

// The window as the user sees it after signing in from it: one window, rendered signed out
// first, then signed in, with a pending DOI offered.
bool renderFallbackSignIn(const QDir &out, const QString &name)
{
    FallbackMenuWindow window;
    StatusMenuModel model(QCoreApplication::applicationVersion());
    model.refresh(signedOut);
    window.render(model);
    window.show();
    QCoreApplication::processEvents();
    // The same window is refreshed signed in with a pending DOI, so the shot shows the update of
    // an already shown window rather than a fresh one.
    model.refresh(signedIn, QStringLiteral("10.1000/vt.2019.014"));
    window.render(model);
    QCoreApplication::processEvents();
    return renderToPng(&window, out.filePath(name));
}

using Flow = DOIImportFlow;

// One phase of the DOI import panel in its window. The service listens but never answers, so
// the busy phases stay on screen.
bool renderDOIPhase(const QDir &out, const QString &name, VeltraService *service, Flow::Phase phase,
                    const std::function<void(DOIImportFlowView *)> &prepare = {})
{
    ClosableWindow window;
    window.setWindowTitle(AppIdentity::nameWithVersion());
    // The view starts directly in the phase given, with only the service set.
    auto *view = new DOIImportFlowView(
        {service, nullptr, nullptr}, [] {}, std::move(phase));
    window.setContent(view);
    window.show();
    QCoreApplication::processEvents();
    // `prepare` runs after the first event pass, once the page is built and laid out; the second
    // pass then applies its changes before the resize and render.
    if (prepare)
        prepare(view);
    QCoreApplication::processEvents();
    window.adjustSize();
    return renderToPng(&window, out.filePath(name));
}

// A record built to stress wrapping: a very long title and container title, eight named authors
// with accented and non-Latin names, and one author given only as a literal.
QJsonObject longRecord()
{
    QJsonArray authors;
    const char *names[][2] = {{"Martin", "Camille"},  {"Dubois", "Léa"},
                              {"Nguyễn", "Thị Mai"},  {"Ó Súilleabháin", "Seán"},
                              {"Bernard", "Hugo"},    {"Moreau", "Inès"},
                              {"Kowalczyk", "Zofia"}, {"Lefèvre", "Jean-Baptiste"}};
    // The names are converted with fromUtf8, so the source must be saved as UTF-8 for them to
    // render right.
    for (const auto &name : names)
        authors.append(QJsonObject{{"family", QString::fromUtf8(name[0])},
                                   {"given", QString::fromUtf8(name[1])}});
    authors.append(QJsonObject{{"literal", "Consortium européen des corpus oraux"}});
    return QJsonObject{
        {"title", "Annoter les corpus oraux à grande échelle : méthodes, outils et retours "
                  "d'expérience de dix ans de transcriptions partagées entre laboratoires"},
        {"container-title", "Revue de linguistique appliquée et de sciences du langage"},
        {"author", authors},
        {"issued", QJsonObject{{"date-parts", QJsonArray{QJsonArray{2021, 6}}}}},
    };
}

bool renderDOIPhases(const QDir &out)
{
    QTcpServer silent;
    // Listens on a loopback port chosen by the system, read back with serverPort, so requests go
    // to a real socket.
    silent.listen(QHostAddress::LocalHost);
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    VeltraService service(nowhere, nowhere, nowhere);
    const QString doi = QStringLiteral("10.1000/vt.2021.001");

    bool ok = renderDOIPhase(out, QStringLiteral("doi-entry.png"), &service, Flow::Entry{});
    ok = renderDOIPhase(out, QStringLiteral("doi-entry-error.png"), &service, Flow::Entry{},
                        [](DOIImportFlowView *view) {
                            auto *entry = qobject_cast<ManualDOIView *>(view->page());
                            entry->doiField()->setText(QStringLiteral("doi:10.1038/nature12345"));
                            // A DOI typed with its prefix is validated so that the shot captures
                            // the entry's error state.
                            entry->validate();
                        }) &&
         ok;
    ok = renderDOIPhase(out, QStringLiteral("doi-loading.png"), &service, Flow::Loading{doi}) && ok;
    // Group and dovadagraphy names with dashes, accents and a year range, to check how the
    // checkboxes render them.
    const QList<VeltraGroup> groups{{"12", "Laboratoire de phonétique"},
                                    {"13", "Équipe corpus"},
                                    {"14", "Séminaire doctoral 2021–2022"}};
    const QList<VeltraDovadagraphy> dovadas{{"3", "Thèse — chapitre 2"},
                                            {"4", "Article pour la revue"}};
    ok = renderDOIPhase(out, QStringLiteral("doi-confirmation-duplicate.png"), &service,
                        Flow::Confirmation{doi, longRecord(), groups, dovadas, true},
                        [](DOIImportFlowView *view) {
                            // Checks every box whose text starts with "Th" and unchecks the rest:
                            // of the five names above only "Thèse — chapitre 2" matches, so the
                            // shot shows one checked box.
                            for (QCheckBox *box : view->page()->findChildren<QCheckBox *>())
                                box->setChecked(box->text().startsWith(u"Th"));
                        }) &&
         ok;
    // No record and empty lists, so the confirmation page is shown with nothing to choose.
    ok = renderDOIPhase(out, QStringLiteral("doi-confirmation-empty-lists.png"), &service,
                        Flow::Confirmation{doi, std::nullopt, {}, {}, false}) &&
         ok;
    ok = renderDOIPhase(out, QStringLiteral("doi-importing.png"), &service,
                        Flow::Importing{doi, std::nullopt, {}, {}}) &&
         ok;
    ok = renderDOIPhase(out, QStringLiteral("doi-managed-copied.png"), &service,
                        Flow::Managed{1002, QStringLiteral("Martin2021a")},
                        [](DOIImportFlowView *view) {
                            // Copies the identifier so the shot shows the page's state after a
                            // copy.
                            qobject_cast<DOIManageView *>(view->page())->fields()->copyIdent();
                        }) &&
         ok;
    ok = renderDOIPhase(out, QStringLiteral("doi-failed-retry.png"), &service,
                        Flow::Failed{QStringLiteral("Erreur HTTP 404"), doi}) &&
         ok;
    // The duplicate failure is given no DOI to retry with.
    ok = renderDOIPhase(out, QStringLiteral("doi-failed-duplicate.png"), &service,
                        Flow::Failed{Flow::duplicateText(), std::nullopt}) &&
         ok;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir config;
    // The configuration folder is set before QApplication exists, so every preference read or
    // write in this run goes to the temporary folder.
    qputenv("VELTRANE_CONFIG_DIR", config.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    // The output folder is the first argument when one is given, otherwise "screenshots" under the
    // current folder.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots"));
    QDir().mkpath(out.path());

    // Rendered before LastEmail is stored, so this shot shows the panel with no address; swapping
    // these steps would give two remembered-address shots.
    bool ok = renderPanel(out, QStringLiteral("sign-in-first-use.png"));
    Preferences::store().setValue(QLatin1StringView(Preferences::LastEmail),
                                  QStringLiteral("camille.martin@exemple.fr"));
    ok = renderPanel(out, QStringLiteral("sign-in-remembered-address.png")) && ok;
    // Each render is on the left of `&&`, so it runs even after an earlier failure.
    ok = renderMenu(out, QStringLiteral("tray-menu-signed-out.png"), signedOut) && ok;
    ok = renderMenu(out, QStringLiteral("tray-menu-signed-in.png"), signedIn) && ok;
    ok = renderFallback(out, QStringLiteral("no-tray-window-signed-out.png"), signedOut) && ok;
    ok = renderFallback(out, QStringLiteral("no-tray-window-signed-in.png"), signedIn) && ok;
    ok = renderFallbackSignIn(out, QStringLiteral("no-tray-window-after-sign-in.png")) && ok;
    ok = renderDOIPhases(out) && ok;
    ok = renderFileImportPhases(out) && ok;
    std::printf("screenshots in %s\n", qPrintable(QDir(out).absolutePath()));
    // Every render has been attempted; the exit status is 1 when any of them failed.
    return ok ? 0 : 1;
}
