#include "FileImportScreenshots.h"
#include "StandinProcess.h"

#include "platform/AppIdentity.h"
#include "platform/RecordingAnnouncer.h"
#include "platform/RecordingSoundCue.h"
#include "service/VeltraService.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "windows/Screenshot.h"
#include "workflows/fileimport/FileImport.h"
#include "workflows/fileimport/FileImportListPage.h"
#include "workflows/fileimport/FileImportView.h"
#include "workflows/fileimport/ReferenceFileDialog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace veltrane {

namespace {

// Checks the condition before the deadline, so a condition that holds right at expiry still
// returns true; each pass processes events for at most 20 ms, and the default limit is 20 s.
bool waitUntil(const std::function<bool()> &condition, int ms = 20000)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QCoro::Task<> signIn(VeltraService *service, bool *done)
{
    co_await service->login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane"));
    *done = true;
}

// False when the file cannot be opened or fewer bytes than given were written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Five entries with DOIs, the first with a very long title and some with no journal or year, to
// show wrapping and missing fields in the list.
const char *library = R"(@article{a,
  title = {Une très longue étude des corpus oraux du français parlé en interaction, de leur transcription et de leur annotation prosodique sur trois décennies},
  author = {Martin, Paul; Durand, Anne},
  journal = {Revue de linguistique appliquée}, year = {2019}, doi = {10.5555/shot-1}
}
@article{b,
  title = {Annoter la prosodie}, author = {Durand, Anne},
  journal = {Langages}, year = {2020}, doi = {10.5555/shot-2}
}
@article{c,
  title = {Les dovadagraphies partagées en sciences du langage},
  author = {Martin, Camille}, journal = {Revue de linguistique appliquée}, year = {2018},
  doi = {10.1000/vt.2018.042}
}
@article{d,
  title = {Dictionnaires et usages}, author = {Petit, Louise}, year = {2018}, doi = {10.5555/shot-4}
}
@article{e,
  title = {Le lexique des sciences humaines}, author = {Roux, Marc}, doi = {10.5555/shot-5}
}
)";

struct Panel
{
    ClosableWindow window;
    FileImportView *view = nullptr;

    explicit Panel(const PanelServices &services)
    {
        // Processing events after show lets the window lay out before the first wait or shot.
        window.setWindowTitle(AppIdentity::nameWithVersion());
        view = new FileImportView(services);
        window.setContent(view);
        window.show();
        QCoreApplication::processEvents();
    }

    bool shoot(const QDir &out, const char *name)
    {
        // Pending events are processed and the window resized to its content first, since the page
        // in view may have changed size with the phase.
        QCoreApplication::processEvents();
        window.adjustSize();
        return renderToPng(&window, out.filePath(QLatin1String(name)));
    }
};

} // namespace

bool renderFileImportPhases(const QDir &out)
{
    // Transport errors read in French, as in the application.
    QTranslator translator;
    // When the French Qt translation cannot be loaded, transport errors stay in Qt's default
    // wording.
    if (translator.load(QStringLiteral("qtbase_fr"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&translator);

    // Both files live in a temporary folder that is removed when the function returns.
    QTemporaryDir files;
    const QString good = files.filePath(QStringLiteral("bibliotheque.bib"));
    const QString latin1 = files.filePath(QStringLiteral("ancien-export.bib"));
    if (!writeFile(good, library) ||
        !writeFile(latin1, "@article{x, title = {R\xe9sum\xe9}, year = {2015}}\n"))
        return false;

    test::StandinProcess standin;
    QString error;
    if (!standin.start({QStringLiteral("--fault"), QStringLiteral("ajout:delay=150"),
                        QStringLiteral("--fault"),
                        QStringLiteral("ajout#2:body={\"OK\":false,\"MSG\":\"Référence refusée.\"}"),
                        QStringLiteral("--fault"), QStringLiteral("ajout#4:drop")},
                       &error)) {
        std::fprintf(stderr, "file import screenshots: %s\n", qPrintable(error));
        return false;
    }
    VeltraService service(standin.url(), standin.url(), standin.url());
    bool signedIn = false;
    signIn(&service, &signedIn);
    // The panels need a signed-in service, so nothing is shown until the sign-in has completed or
    // the wait gives up.
    if (!waitUntil([&] { return signedIn; }))
        return false;
    RecordingSoundCue sound;
    RecordingAnnouncer announcer;
    const PanelServices services{&service, &sound, &announcer};

    Panel panel(services);
    FileImport &model = panel.view->model();
    // The idle shot is taken once the panel has loaded its list of dovadagraphies from the
    // service.
    bool ok = waitUntil([&] { return !model.dovadas().isEmpty(); });
    ok = panel.shoot(out, "file-import-idle.png") && ok;

    // The next file dialog is prepared to give these two paths, so the click that follows reaches
    // the list without user input.
    ReferenceFileDialog::answerNext(QStringList{latin1, good});
    panel.view->chooseButton()->click();
    ok = waitUntil([&] { return std::holds_alternative<FileImport::List>(model.phase()); }) && ok;
    // Deselecting the entry at index 4 makes the list shot show an unchecked entry.
    model.entries().setSelected(4, false);
    ok = panel.shoot(out, "file-import-list.png") && ok;

    panel.view->listPage()->saveButton()->click();
    // Waits until at least two entries are done, so the shot shows a run under way rather than its
    // start or end.
    ok = waitUntil([&] {
        const auto *importing = std::get_if<FileImport::Importing>(&model.phase());
        return importing && importing->done >= 2;
    }) && ok;
    ok = panel.shoot(out, "file-import-importing.png") && ok;
    ok = waitUntil([&] { return std::holds_alternative<FileImport::Done>(model.phase()); }) && ok;
    ok = panel.shoot(out, "file-import-done.png") && ok;

    Panel failed(services);
    // The second panel is given only the other file, which leads it to the failed phase.
    ReferenceFileDialog::answerNext(QStringList{latin1});
    failed.view->chooseButton()->click();
    ok = waitUntil([&] {
        return std::holds_alternative<FileImport::Failed>(failed.view->model().phase());
    }) && ok;
    // The shot is taken even if the wait failed, and its result is combined with the earlier ones.
    ok = failed.shoot(out, "file-import-failed.png") && ok;
    return ok;
}

} // namespace veltrane
