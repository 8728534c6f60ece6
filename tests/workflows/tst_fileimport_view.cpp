// The file import panel in its window against the stand-in service: the texts and spoken labels
// of each phase, the keys, ticking rows in the list, the skipped files under the list and in the
// failed phase, the summary with the entries not saved, and a window closed in the middle of a
// run, which still finishes every request and cue.
#include "StandinProcess.h"
#include "TestSupport.h"
#include "WindowsTestSupport.h"

#include "platform/RecordingAnnouncer.h"
#include "platform/RecordingSoundCue.h"
#include "service/VeltraService.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "workflows/fileimport/FileImport.h"
#include "workflows/fileimport/FileImportDonePage.h"
#include "workflows/fileimport/FileImportListPage.h"
#include "workflows/fileimport/FileImportView.h"
#include "workflows/fileimport/ReferenceFileDialog.h"
#include "workflows/shared/CheckboxSection.h"
#include "workflows/shared/ManageFieldsView.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace veltrane;

namespace {

// Shows the file import panel in the import window against a local service process and checks,
// through its widgets, the texts and accessible names of each phase, the keys, the ticking of
// rows, the reports on skipped files, the summary after a run and a window destroyed mid-run. init
// gives each slot a fresh window manager and clears the recorders; cleanup destroys the manager,
// then the client, then the process, so no panel outlives the client it points to. Slots call
// startService, then present, then choose, which answers the next file dialog from a script and
// waits until the files are read.
QString fixture(const char *name)
{
    return QStringLiteral(VELTRANE_TEST_DATA "/fileimport/") + QLatin1String(name);
}

// Prefixes that requestCount counts for the save route and the dovada line route.
const QString ajout = QStringLiteral("POST /Ajax/VTReferenceAjout.php");
const QString dovada = QStringLiteral("POST /Ajax/VTDovadaLigneAjout.php");

} // namespace

class TestFileImportView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void idlePhase();
    void openDialogSettings();
    void listPhase();
    void clickAndSpaceTickRows();
    void returnAndControlKeys();
    void skippedFilesAreNamed();
    void doneWithEntriesNotSaved();
    void windowClosedMidRunStillFinishes();

private:
    // Starts the stand-in with these faults and signs a client in to the demo account.
    void startService(const QStringList &faults = {});
    // Creates the panel with raw pointers to this fixture's client and recorders, replaces any
    // window already shown and waits for it to become active; an inactive window only prints a
    // warning, it does not fail the slot.
    FileImportView *present();
    // Scripts the dialog's answer, clicks the button the current page offers for choosing files,
    // and waits until reading is over.
    void choose(FileImportView *view, const QStringList &files);

    // Recreated by each startService call, so fault specs and request counts start afresh in every
    // slot.
    std::unique_ptr<test::StandinProcess> m_standin;
    std::unique_ptr<VeltraService> m_service;
    std::unique_ptr<ImportWindowManager> m_manager;
    // The recorders are members of the fixture, so they outlive any panel and still receive cues
    // from a run whose window is gone.
    RecordingSoundCue m_sound;
    RecordingAnnouncer m_announcer;
};

void TestFileImportView::initTestCase()
{
    // Preferences are isolated and French is loaded once, since every expected text is French.
    test::isolatePreferences();
    test::loadFrench();
}

void TestFileImportView::init()
{
    // A fresh manager per slot; the recorders persist across slots and are emptied here instead.
    m_manager = std::make_unique<ImportWindowManager>();
    m_sound.clear();
    m_announcer.clear();
}

void TestFileImportView::cleanup()
{
    // Manager first, so its window and panel go before the client and the process they use.
    m_manager.reset();
    m_service.reset();
    m_standin.reset();
}

void TestFileImportView::startService(const QStringList &faults)
{
    m_standin = std::make_unique<test::StandinProcess>();
    QStringList arguments;
    for (const QString &fault : faults)
        arguments << "--fault" << fault;
    QString error;
    // The process's own error text becomes the failure message.
    QVERIFY2(m_standin->start(arguments, &error), qPrintable(error));
    const QUrl url = m_standin->url();
    // The one process serves all three endpoints the client takes.
    m_service = std::make_unique<VeltraService>(url, url, url);
    QVERIFY(!test::run(m_service->login("demo@veltrane.test", "veltrane")).error);
}

FileImportView *TestFileImportView::present()
{
    auto *view = new FileImportView(PanelServices{m_service.get(), &m_sound, &m_announcer});
    m_manager->closeCurrent();
    m_manager->present(view);
    if (!QTest::qWaitForWindowActive(m_manager->window()))
        qWarning("the file import window did not become active");
    return view;
}

void TestFileImportView::choose(FileImportView *view, const QStringList &files)
{
    ReferenceFileDialog::answerNext(files);
    // Once the list page shows, the idle page's button is off screen, so later choices go through
    // the list page's button that adds files.
    QPushButton *button = view->pages()->currentWidget() == view->listPage()
                              ? view->listPage()->moreFilesButton()
                              : view->chooseButton();
    QTest::mouseClick(button, Qt::LeftButton);
    // Reading the files ends after the click returns, hence the polling wait.
    QTRY_VERIFY(!view->model().reading());
}

void TestFileImportView::idlePhase()
{
    startService();
    FileImportView *view = present();
    QCOMPARE(view->width(), 460);
    QCOMPARE(view->chooseButton()->text(), "Choisir des fichiers…");
    QCOMPARE(view->chooseButton()->accessibleName(),
             "Choisir un ou plusieurs fichiers à enregistrer");
    // Only labels currently visible are collected, so texts of hidden pages are left out.
    const QStringList texts = [&] {
        QStringList out;
        for (QLabel *label : view->findChildren<QLabel *>())
            if (label->isVisible())
                out << label->text();
        return out;
    }();
    QVERIFY(texts.contains("Enregistrer une référence par son fichier"));
    QVERIFY(texts.contains("Formats acceptés : BibTeX (.bib), RIS (.ris), PubMed (.nbib)\n"
                           "Sélection multiple possible"));
    // Both lists are asked for when the panel appears.
    QTRY_COMPARE(view->model().dovadas().size(), 2);
    QVERIFY(!view->model().groups().isEmpty());

    // A cancelled dialog changes nothing.
    ReferenceFileDialog::answerNext(std::nullopt);
    QTest::mouseClick(view->chooseButton(), Qt::LeftButton);
    // Page 0 is the idle page, and no reading starts.
    QCOMPARE(view->pages()->currentIndex(), 0);
    QVERIFY(!view->model().reading());
}

void TestFileImportView::openDialogSettings()
{
    // No service needed: the dialog is configured and inspected without ever being shown.
    QFileDialog dialog;
    ReferenceFileDialog::configure(dialog);
    QCOMPARE(dialog.windowTitle(), "Choisir des fichiers de références");
    QCOMPARE(dialog.labelText(QFileDialog::Accept), "Choisir");
    QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
    const QString filter = dialog.nameFilters().value(0);
    // Keeps what lies after the first '(' minus the last character: a filter "Refs (*.bib *.ris)"
    // gives "*.bib *.ris", which is then split on spaces.
    const QString patterns = filter.section(u'(', 1).chopped(1);
    // Each pattern, as a wildcard, takes its extension in any letter case and nothing else.
    const auto accepts = [&](const QString &name) {
        // wildcardToRegularExpression anchors each pattern to the whole name and the match is
        // case-sensitive by default, so "refs.bib.txt" is rejected and accepting "Refs.BIB"
        // depends on the patterns themselves.
        for (const QString &pattern : patterns.split(u' '))
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern))
                    .match(name)
                    .hasMatch())
                return true;
        return false;
    };
    for (const char *name : {"refs.bib", "Refs.BIB", "a.Ris", "pubmed.nbib", "X.NBIB"})
        QVERIFY2(accepts(QLatin1String(name)), name);
    for (const char *name : {"refs.txt", "refs.json", "refs.bib.txt", "refs.bibx", "nbib"})
        QVERIFY2(!accepts(QLatin1String(name)), name);
}

void TestFileImportView::listPhase()
{
    startService();
    FileImportView *view = present();
    // three.bib and two.RIS together give five entries, all ticked.
    choose(view, {fixture("three.bib"), fixture("two.RIS")});
    FileImportListPage *list = view->listPage();
    QCOMPARE(view->pages()->currentWidget(), list);
    // The visible count is terse; the accessible name spells the numbers out.
    QCOMPARE(list->countLabel()->text(), "5 / 5 sélectionnée(s)");
    QCOMPARE(list->countLabel()->accessibleName(), "5 références sélectionnées sur 5");
    QCOMPARE(list->selectAllButton()->text(), "Tout désélectionner");
    QCOMPARE(list->saveButton()->text(), "Enregistrer");
    QCOMPARE(list->saveButton()->accessibleName(), "Enregistrer 5 références");
    // The description names Return as the default action only while the button is enabled; with
    // nothing ticked it is empty, as checked below.
    QCOMPARE(list->saveButton()->accessibleDescription(),
             "Bouton par défaut, activable avec Entrée");
    QCOMPARE(list->moreFilesButton()->text(), "Choisir d'autres fichiers");
    QCOMPARE(list->moreFilesButton()->accessibleName(), "Ajouter d'autres fichiers à la liste");
    QVERIFY(list->entryView()->maximumHeight() <= 220);
    QVERIFY(list->skippedLabel()->isHidden());
    // The dovada section appears once the lists arrive, one checkbox per dovada.
    QTRY_VERIFY(list->dovadaSection() && list->dovadaSection()->checkBoxes().size() == 2);

    // With everything ticked this button unticks all, after which its text flips and saving is
    // disabled.
    list->selectAllButton()->click();
    QCOMPARE(list->countLabel()->text(), "0 / 5 sélectionnée(s)");
    QCOMPARE(list->selectAllButton()->text(), "Tout sélectionner");
    QVERIFY(!list->saveButton()->isEnabled());
    QCOMPARE(list->saveButton()->accessibleName(), "Enregistrer");
    QVERIFY(list->saveButton()->accessibleDescription().isEmpty());

    // More files are appended, ticked, after the unticked ones.
    choose(view, {fixture("two.RIS")});
    // Five unticked from before plus two new ticked ones: 2 / 7.
    QCOMPARE(list->countLabel()->text(), "2 / 7 sélectionnée(s)");
}

void TestFileImportView::clickAndSpaceTickRows()
{
    startService();
    FileImportView *view = present();
    choose(view, {fixture("three.bib")});
    QListView *rows = view->listPage()->entryView();
    // Geometry of the second row; valid only once the view has laid it out.
    const QRect second = rows->visualRect(rows->model()->index(1, 0));
    QVERIFY(second.isValid());
    // A click on the row toggles its tick: 3 / 3 becomes 2 / 3.
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(view->listPage()->countLabel()->text(), "2 / 3 sélectionnée(s)");
    QVERIFY(!view->model().entries().entries().at(1).selected);
    rows->setFocus();
    rows->setCurrentIndex(rows->model()->index(1, 0));
    // Space toggles the current row back, and with everything ticked again the button offers to
    // untick all.
    QTest::keyClick(rows, Qt::Key_Space);
    QCOMPARE(view->listPage()->countLabel()->text(), "3 / 3 sélectionnée(s)");
    QCOMPARE(view->listPage()->selectAllButton()->text(), "Tout désélectionner");
}

void TestFileImportView::returnAndControlKeys()
{
    // Each save reply is held back 300 ms, so the progress page can be observed between saves.
    startService({"ajout:delay=300"});
    FileImportView *view = present();
    // Ctrl+Return is the idle phase's prominent button.
    ReferenceFileDialog::answerNext(QStringList{fixture("two.RIS")});
    // Sent to the window rather than a widget, and it opens the scripted dialog.
    QTest::keyClick(m_manager->window(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(view->pages()->currentWidget(), view->listPage());
    FileImportListPage *list = view->listPage();

    // Nothing ticked: Return does nothing.
    list->selectAllButton()->click();
    QTest::keyClick(list->entryView(), Qt::Key_Return);
    QTest::keyClick(list->entryView(), Qt::Key_Return, Qt::ControlModifier);
    // Neither plain nor Ctrl+Return leaves the list page while nothing is ticked.
    QCOMPARE(view->pages()->currentWidget(), list);
    // Ctrl+A ticks every entry and never unticks.
    QTest::keyClick(list->entryView(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list->countLabel()->text(), "2 / 2 sélectionnée(s)");
    QTest::keyClick(list->entryView(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list->countLabel()->text(), "2 / 2 sélectionnée(s)");

    // Plain Return saves.
    QTest::keyClick(list->entryView(), Qt::Key_Return);
    // Page 2 is the progress page, shown at once with 0 of 2 done.
    QCOMPARE(view->pages()->currentIndex(), 2);
    QCOMPARE(view->progressLabel()->text(), "Enregistrement en cours… 0 / 2");
    QCOMPARE(view->progressLabel()->accessibleName(), "Enregistrement en cours, 0 sur 2");
    // After the first delayed reply the bar and the label move to one of two.
    QTRY_COMPARE(view->progressBar()->value(), 1);
    QCOMPARE(view->progressLabel()->text(), "Enregistrement en cours… 1 / 2");
    QTRY_COMPARE(view->pages()->currentWidget(), view->donePage());
    // One save per ticked entry.
    QCOMPARE(m_standin->requestCount(ajout), 2);

    // Escape closes the window.
    QTest::keyClick(m_manager->window(), Qt::Key_Escape);
    QVERIFY(!m_manager->window()->isVisible());
}

void TestFileImportView::skippedFilesAreNamed()
{
    startService();
    FileImportView *view = present();
    // The file that is not UTF-8 is skipped and named under the list; the other file's three
    // entries still load.
    choose(view, {fixture("latin1.bib"), fixture("three.bib")});
    QLabel *skipped = view->listPage()->skippedLabel();
    QVERIFY(skipped->isVisible());
    QCOMPARE(skipped->text(), "Fichier ignoré :\nlatin1.bib : fichier non encodé en UTF-8");
    QCOMPARE(view->listPage()->countLabel()->text(), "3 / 3 sélectionnée(s)");

    choose(view, {fixture("notes.txt"), fixture("nothing.nbib")});
    // When no chosen file yields an entry, the view goes to page 4, the failed phase, which
    // reports the skipped files itself.
    QCOMPARE(view->pages()->currentIndex(), 4);
    QCOMPARE(view->errorLabel()->text(), "Aucune référence trouvée dans les fichiers sélectionnés");
    QCOMPARE(view->errorLabel()->accessibleName(),
             "Erreur : Aucune référence trouvée dans les fichiers sélectionnés");
    QVERIFY(view->failedSkippedLabel()->isVisible());
    QCOMPARE(view->failedSkippedLabel()->text(),
             "Fichiers ignorés :\n"
             "notes.txt : format non pris en charge (.bib, .ris ou .nbib attendu)\n"
             "nothing.nbib : aucune référence reconnue");
    // Here the accessible name is the visible text unchanged.
    QCOMPARE(view->failedSkippedLabel()->accessibleName(), view->failedSkippedLabel()->text());

    // "Réessayer" goes back to idle; the earlier entries come back with the next choice.
    QCOMPARE(view->retryButton()->text(), "Réessayer");
    view->retryButton()->click();
    // Back to page 0 without clearing the entries kept from the earlier choice.
    QCOMPARE(view->pages()->currentIndex(), 0);
    choose(view, {fixture("two.RIS")});
    // Three kept from three.bib plus two from two.RIS: 5 / 5.
    QCOMPARE(view->listPage()->countLabel()->text(), "5 / 5 sélectionnée(s)");
}

void TestFileImportView::doneWithEntriesNotSaved()
{
    // The second save is refused, the third is lost on the network; the fourth is a duplicate
    // of the demo account's reference.
    startService({"ajout#2:body={\"OK\":false,\"MSG\":\"Référence refusée.\"}", "ajout#3:drop"});
    FileImportView *view = present();
    choose(view, {fixture("three.bib"), fixture("two.RIS")});
    // A sixth entry, carrying the DOI the demo account already holds, is appended after the five
    // from the files.
    view->model().entries().append(makeEntries(
        {CslItem{{"type", "article-journal"}, {"DOI", "10.1000/vt.2018.042"}, {"title", "Connue"}}}));
    view->listPage()->saveButton()->click();
    // Six saves one after another can take a while, so the wait is raised to 20 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(view->pages()->currentWidget(), view->donePage(), 20000);

    FileImportDonePage *done = view->donePage();
    QStringList lines, spoken;
    for (QLabel *label : done->statusLabels()) {
        lines << label->text();
        spoken << label->accessibleName();
    }
    // Six entries: three saved, one duplicate, two failed; each count gets its own label, whose
    // accessible name is the longer spoken form.
    QCOMPARE(lines, (QStringList{"3 références enregistrées",
                                 "Cette référence est déjà présente dans votre dovadathèque",
                                 "2 échecs"}));
    QCOMPARE(spoken, (QStringList{"3 références enregistrées avec succès",
                                  "Cette référence est déjà présente dans votre dovadathèque",
                                  "2 échecs d'enregistrement"}));
    QListWidget *notSaved = done->notSavedList();
    // Only the three unsaved entries are listed, in run order, so the duplicate comes last.
    QCOMPARE(notSaved->count(), 3);
    // Each row shows "title — reason"; its accessible text uses " : " instead, as the last row
    // shows.
    QCOMPARE(notSaved->item(0)->text(), "Annoter la prosodie — Référence refusée.");
    QVERIFY(notSaved->item(1)->text().startsWith("Titre inconnu — "));
    QCOMPARE(notSaved->item(2)->text(), "Connue — Doublon");
    QCOMPARE(notSaved->item(2)->data(Qt::AccessibleTextRole).toString(), "Connue : Doublon");
    QVERIFY(done->retryFailedButton()->isVisible());
    QCOMPARE(done->retryFailedButton()->text(), "Réessayer les échecs");

    // One field editor per saved reference, created asynchronously.
    QTRY_COMPARE(done->findChildren<ManageFieldsView *>().size(), 3);
    QVERIFY(done->savedArea()->maximumHeight() <= 260);
    // Error cue, then validation cue, as for the mixed run in the model test.
    QCOMPARE(m_sound.played(), (QStringList{"Son_Erreur", "Son_Validation"}));
    // One announcement for the whole run.
    QCOMPARE(m_announcer.announced().size(), 1);

    // The two failures go again, the duplicate does not. The stand-in had kept both saves
    // whose replies it spoiled, so this time they come back as duplicates.
    done->retryFailedButton()->click();
    // Six saves from the first run plus two from the retry.
    QTRY_COMPARE_WITH_TIMEOUT(m_standin->requestCount(ajout), 8, 20000);
    QTRY_COMPARE(view->pages()->currentWidget(), view->donePage());
    // Both retried entries are now duplicates, so a single status label remains.
    QTRY_COMPARE(done->statusLabels().size(), 1);
    QCOMPARE(done->statusLabels().at(0)->text(),
             "2 références déjà présentes dans votre dovadathèque");
    // Nothing was saved this time, so there are no field editors, and with no failure left the
    // retry button hides.
    QVERIFY(done->findChildren<ManageFieldsView *>().isEmpty());
    QVERIFY(done->retryFailedButton()->isHidden());

    // "Enregistrer d'autres fichiers" empties the list and keeps the choices.
    QCOMPARE(done->startOverButton()->text(), "Enregistrer d'autres fichiers");
    QCOMPARE(done->startOverButton()->accessibleName(), "Recommencer avec d'autres fichiers");
    done->startOverButton()->click();
    QCOMPARE(view->pages()->currentIndex(), 0);
    QCOMPARE(view->model().entries().rowCount(), 0);
}

void TestFileImportView::windowClosedMidRunStillFinishes()
{
    // A 150 ms delay per save keeps the run going long enough to close the window during it.
    startService({"ajout:delay=150"});
    // QPointer becomes null once the view is destroyed, which is checked after the window goes.
    QPointer<FileImportView> view = present();
    QTRY_COMPARE(view->model().dovadas().size(), 2);
    // One dovada selected, so each save is followed by one dovada line.
    view->model().setSelectedDovadas({view->model().dovadas().at(0).id});
    choose(view, {fixture("three.bib"), fixture("two.RIS")});
    view->listPage()->saveButton()->click();
    // Waits until the first save has been sent before closing.
    QTRY_COMPARE(m_standin->requestCount(ajout), 1);

    // Escape, then the window and its panel are destroyed while the run waits for a reply.
    QTest::keyClick(m_manager->window(), Qt::Key_Escape);
    // Deleting the window destroys the panel with it, as the null QPointer shows.
    delete m_manager->window();
    QVERIFY(view.isNull());

    // With no panel left, the run still sends all five saves and their five dovada lines and plays
    // its cue.
    QTRY_COMPARE_WITH_TIMEOUT(m_sound.played(), QStringList{"Son_Validation"}, 20000);
    QCOMPARE(m_standin->requestCount(ajout), 5);
    QCOMPARE(m_standin->requestCount(dovada), 5);
    // Nothing is shown, so nothing is announced.
    QVERIFY(m_announcer.announced().isEmpty());
}

// QTEST_MAIN, because the panel and its window need widgets.
QTEST_MAIN(TestFileImportView)
#include "tst_fileimport_view.moc"
