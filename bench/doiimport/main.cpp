// bench-doiimport [runs]: with the stand-in holding Crossref 300 ms, the session information
// (groups, dovadagraphies) 200 ms and the duplicate check 100 ms, prints the time from
// entering the fetch to the confirmation painted, its ratio to the slowest fetch plus the
// duplicate check (400 ms), and the time from the status menu's DOI item to the panel shown.
#include "StandinProcess.h"

#include "app/AppDelegate.h"
#include "app/PanelOpener.h"
#include "platform/Clock.h"
#include "platform/RecordingAnnouncer.h"
#include "platform/RecordingDesktopOpener.h"
#include "platform/RecordingSoundCue.h"
#include "service/VeltraService.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "workflows/doiimport/DOIImportFlowView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace veltrane;

namespace {

constexpr double crossrefMs = 300;
constexpr double listsMs = 200;
constexpr double duplicateMs = 100;
const QString doi = QStringLiteral("10.1000/vt.2021.001");

// Runs the event loop until `done` holds, or 20 seconds have passed. It sleeps between events
// as the application's loop does (with a time limit Qt would not wait at all, and a busy main
// thread is not what a user has); a short timer wakes it to look at the limit.
bool spinUntil(const std::function<bool()> &done)
{
    QElapsedTimer limit;
    limit.start();
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (limit.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QCoro::Task<> signIn(VeltraService *service, bool *done)
{
    co_await service->login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane"));
    *done = true;
}

// The same requests without any panel: the three fetches together, then the duplicate check.
QCoro::Task<> bareSequence(VeltraService *service, bool *done)
{
    auto csl = service->fetchCSL(doi);
    auto groups = service->fetchGroups();
    auto dovadas = service->fetchDovadagraphies();
    co_await csl;
    co_await groups;
    co_await dovadas;
    co_await service->checkDuplicate(doi);
    *done = true;
}

DOIImportFlowView *shownFlow()
{
    ClosableWindow *window = ImportWindowManager::shared().window();
    if (!window || !window->isVisible() || !window->windowHandle() ||
        !window->windowHandle()->isExposed())
        return nullptr;
    return qobject_cast<DOIImportFlowView *>(window->content());
}

struct Figures
{
    QList<double> values;
    void add(double value) { values.append(value); }
    double median()
    {
        std::sort(values.begin(), values.end());
        return values.isEmpty() ? 0 : values.at(values.size() / 2);
    }
    double max() const
    {
        return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("VELTRANE_CONFIG_DIR", config.path().toUtf8());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;

    test::StandinProcess standin;
    QString error;
    if (!standin.start({QStringLiteral("--fault"), QStringLiteral("crossref:delay=300"),
                        QStringLiteral("--fault"), QStringLiteral("infologin:delay=200"),
                        QStringLiteral("--fault"), QStringLiteral("doublon:delay=100")},
                       &error)) {
        std::fprintf(stderr, "bench-doiimport: %s\n", qPrintable(error));
        return 1;
    }
    VeltraService service(standin.url(), standin.url(), standin.url());
    bool signedIn = false;
    QCoro::Task<> login = signIn(&service, &signedIn);
    Q_UNUSED(login)
    if (!spinUntil([&] { return signedIn; }))
        return 1;

    RecordingSoundCue sound;
    RecordingAnnouncer announcer;
    RecordingDesktopOpener opener;
    ManualClock clock;
    PanelOpener panels({&ImportWindowManager::shared(), {&service, &sound, &announcer}});
    AppDelegate::Services services;
    services.service = &service;
    services.sound = &sound;
    services.announcer = &announcer;
    services.opener = &opener;
    services.clock = &clock;
    services.showDOIImport = [&panels](std::optional<QString> doi) {
        panels.showDOIImport(std::move(doi));
    };
    AppDelegate delegate(std::move(services));

    // From the menu item to the entry panel on screen.
    Figures menuToPanel;
    for (int run = 0; run < runs; ++run) {
        ImportWindowManager::shared().closeCurrent();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        delegate.activate(MenuEntry::Role::DOIImport);
        if (!spinUntil([] { return shownFlow() != nullptr; }))
            return 1;
        shownFlow()->window()->repaint();
        menuToPanel.add(timer.nsecsElapsed() / 1e6);
    }

    // From entering the fetch to the confirmation painted.
    Figures loadingToConfirmation;
    for (int run = 0; run < runs; ++run) {
        ImportWindowManager::shared().closeCurrent();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        panels.showDOIImport(doi);
        DOIImportFlowView *view =
            qobject_cast<DOIImportFlowView *>(ImportWindowManager::shared().window()->content());
        if (!spinUntil([view] {
                return std::holds_alternative<DOIImportFlow::Confirmation>(view->flow().phase());
            }))
            return 1;
        view->window()->repaint();
        loadingToConfirmation.add(timer.nsecsElapsed() / 1e6);
    }
    ImportWindowManager::shared().closeCurrent();

    // What the stand-in and the network take for the same requests, without the panel.
    Figures bare;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        QCoro::Task<> task = bareSequence(&service, &done);
        Q_UNUSED(task)
        if (!spinUntil([&done] { return done; }))
            return 1;
        bare.add(timer.nsecsElapsed() / 1e6);
    }

    const double floor = std::max(crossrefMs, listsMs) + duplicateMs;
    const double median = loadingToConfirmation.median();
    std::printf("runs: %d\n", runs);
    std::printf("loading to confirmation painted: median %.1f ms, max %.1f ms\n", median,
                loadingToConfirmation.max());
    std::printf("  slowest fetch + duplicate check: %.0f ms; fetches one after another would "
                "take %.0f ms\n",
                floor, crossrefMs + 2 * listsMs + duplicateMs);
    std::printf("  ratio (median / %.0f ms): %.3f (target <= 1.05); worst run: %.3f\n", floor,
                median / floor, loadingToConfirmation.max() / floor);
    std::printf("  the same requests without the panel: median %.1f ms (ratio %.3f)\n",
                bare.median(), bare.median() / floor);
    std::printf("menu item to panel shown: median %.1f ms, max %.1f ms (target <= 50 ms)\n",
                menuToPanel.median(), menuToPanel.max());
    return 0;
}
