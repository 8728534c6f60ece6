// bench-fileimport [MB] [ENTRIES]: the file import panel at library scale, offscreen.
//  1. A deterministic BibTeX corpus of MB megabytes (default 50, the corpus of bench-readers):
//     the reader's own time on it, then the time from the files chosen to the list on screen,
//     the longest stall of the main thread meanwhile (a 1 ms timer probe), and the memory the
//     panel holds with that list.
//  2. A run of ENTRIES entries (default 1000; 0 skips it) against veltrane-standin from the same folder: the
//     panel's run beside the same saves sent straight through the client.
#include "CorpusFormats.h"
#include "StandinProcess.h"

#include "readers/BibReader.h"
#include "readers/ReferenceFiles.h"
#include "service/VeltraService.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "workflows/fileimport/FileImport.h"
#include "workflows/fileimport/FileImportView.h"
#include "workflows/fileimport/ReferenceFileDialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QListView>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace veltrane;

namespace {

constexpr double kMB = 1000.0 * 1000.0;

bool waitUntil(const std::function<bool()> &condition, int ms = 600000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // Sleep until something happens, as the application's own loop does: a busy loop
        // here would take a core from the reading thread.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Outside a running event loop, deleteLater() waits for this.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Resident memory of this process, in bytes, from /proc.
double residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 : 0;
}

// The longest gap between two ticks of a 1 ms timer on the main thread.
class StallProbe : public QObject
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        return std::max(m_longest, m_clock.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

bool benchList(const QString &path, double fileBytes)
{
    // The reader's own time: decode and parse, items counted and dropped.
    QElapsedTimer clock;
    clock.start();
    qsizetype items = 0;
    readReferenceFile(path, [&](CslItemJson &&) { ++items; });
    const double readerSeconds = clock.nsecsElapsed() / 1e9;
    clock.restart();

    ClosableWindow window;
    auto *view = new FileImportView(PanelServices{});
    window.setContent(view);
    window.show();
    QCoreApplication::processEvents();
    const double before = residentBytes();

    StallProbe probe;
    ReferenceFileDialog::answerNext(QStringList{path});
    probe.start();
    clock.restart();
    view->chooseButton()->click();
    if (!waitUntil([&] { return std::holds_alternative<FileImport::List>(view->model().phase()); }))
        return false;
    window.repaint(); // the list as drawn, first rows included
    const double panelSeconds = clock.nsecsElapsed() / 1e9;
    const qint64 stallMs = probe.stop();
    const double after = residentBytes();

    // Ticking at that scale: one row, then every row.
    EntryListModel &entries = view->model().entries();
    clock.restart();
    entries.setSelected(int(entries.rowCount() / 2), false);
    QCoreApplication::processEvents();
    const double oneTickMs = clock.nsecsElapsed() / 1e6;
    clock.restart();
    view->model().toggleAll();
    QCoreApplication::processEvents();
    const double allTickMs = clock.nsecsElapsed() / 1e6;

    const double mb = fileBytes / kMB;
    std::printf("List of %lld entries from a %.1f MB BibTeX file\n", qlonglong(entries.rowCount()),
                mb);
    std::printf("  reader alone (decode + parse)     %8.2f s\n", readerSeconds);
    std::printf("  files chosen -> list on screen    %8.2f s   %.2fx the reader  (target <= 1.5x)\n",
                panelSeconds, panelSeconds / readerSeconds);
    std::printf("  longest main-thread stall         %8lld ms                     (target <= 50 ms)\n",
                qlonglong(stallMs));
    std::printf("  panel memory with the list        %8.1f MB  %.2fx the file       (target <= 5x)\n",
                (after - before) / kMB, (after - before) / fileBytes);
    std::printf("  one tick / tick all               %8.2f ms / %.2f ms\n", oneTickMs, allTickMs);
    std::printf("  (items seen by the reader: %lld)\n", qlonglong(items));
    return true;
}

CslItem benchItem(const QString &prefix, int i)
{
    const QString doi = QStringLiteral("10.5555/bench-%1-%2").arg(prefix).arg(i);
    return CslItem{{"type", "article-journal"},
                   {"id", doi},
                   {"DOI", doi},
                   {"title", QStringLiteral("Référence de mesure %1").arg(i)},
                   {"container-title", "Revue des mesures"}};
}

QCoro::Task<> directSaves(VeltraService *service, QList<CslItem> items, bool *done)
{
    try {
        for (const CslItem &item : items) {
            const QString json =
                QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
            co_await service->importReference(json, {});
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench-fileimport: a save failed: %s\n", error.what());
    }
    *done = true;
}

QCoro::Task<> signIn(VeltraService *service, bool *done)
{
    try {
        co_await service->login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane"));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench-fileimport: sign-in failed: %s\n", error.what());
    }
    *done = true;
}

bool benchRun(int count)
{
    if (!test::StandinProcess::available()) {
        std::printf("Run: skipped, %s is not built\n", qPrintable(test::StandinProcess::program()));
        return true;
    }
    test::StandinProcess standin;
    QString error;
    if (!standin.start({}, &error)) {
        std::printf("Run: %s\n", qPrintable(error));
        return false;
    }
    const QUrl origin = standin.url();
    VeltraService service(origin, origin, origin);
    bool signedIn = false;
    signIn(&service, &signedIn);
    if (!waitUntil([&] { return signedIn; }, 20000))
        return false;

    const auto items = [count](const QString &prefix) {
        QList<CslItem> out;
        for (int i = 0; i < count; ++i)
            out << benchItem(prefix, i);
        return out;
    };
    // Warm the connection and the stand-in first.
    bool warm = false;
    directSaves(&service, items(QStringLiteral("warm")).mid(0, 50), &warm);
    waitUntil([&] { return warm; });

    QElapsedTimer clock;
    clock.start();
    bool direct = false;
    directSaves(&service, items(QStringLiteral("direct")), &direct);
    waitUntil([&] { return direct; });
    const double directMs = clock.nsecsElapsed() / 1e6;

    ClosableWindow window;
    auto *view = new FileImportView(PanelServices{&service, nullptr, nullptr});
    window.setContent(view);
    window.show();
    QCoreApplication::processEvents();
    view->model().entries().append(makeEntries(items(QStringLiteral("panel"))));
    clock.restart();
    QCoro::Task<> run = view->model().runImport();
    waitUntil([&] { return std::holds_alternative<FileImport::Done>(view->model().phase()); });
    const double panelMs = clock.nsecsElapsed() / 1e6;
    const auto done = std::get<FileImport::Done>(view->model().phase());

    std::printf("Run of %d entries against the stand-in (%d saved)\n", count, done.imported);
    std::printf("  the saves alone, through the client  %8.1f ms  %.3f ms per entry\n", directMs,
                directMs / count);
    std::printf("  the panel's run, progress drawn      %8.1f ms  %.3f ms per entry\n", panelMs,
                panelMs / count);
    std::printf("  added by the panel                   %8.3f ms per entry         (target <= 1 ms)\n",
                (panelMs - directMs) / count);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("VELTRANE_CONFIG_DIR", config.path().toUtf8());
    QApplication app(argc, argv);
    const double megabytes = argc > 1 ? QByteArray(argv[1]).toDouble() : 50.0;
    const int count = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;

    QTemporaryDir corpus;
    const QString path = corpus.filePath(QStringLiteral("library.bib"));
    if (bench::writeCorpus(bench::Format::Bib, path, qint64(megabytes * kMB)) < 0) {
        std::fprintf(stderr, "bench-fileimport: cannot write %s\n", qPrintable(path));
        return 1;
    }
    bool ok = benchList(path, double(QFileInfo(path).size()));
    if (count > 0)
        ok = benchRun(count) && ok;
    return ok ? 0 : 1;
}
