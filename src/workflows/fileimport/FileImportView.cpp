/*
 * Builds the file import panel as a stack of five pages, one for each phase of the FileImport
 * model: idle, list, importing, done and failed. A heading sits above the pages, and a row under
 * it shows while files are being read. The model holds all the state. The view passes button
 * clicks and shortcuts to it, then redraws from its phaseChanged, readingChanged and
 * skippedFilesChanged signals. render() picks the page for the current phase, and during import a
 * single-shot timer holds progress redraws to one per frame. The model's lists are loaded once, on
 * the panel's first show.
 */
#include "workflows/fileimport/FileImportView.h"

#include "windows/BusyIndicator.h"
#include "windows/HeadingLabel.h"
#include "windows/Theme.h"
#include "windows/WindowDefaultAction.h"
#include "workflows/fileimport/FileImport.h"
#include "workflows/fileimport/FileImportDonePage.h"
#include "workflows/fileimport/FileImportListPage.h"
#include "workflows/fileimport/ReferenceFileDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veltrane {

namespace {

// Fixed width of the whole panel in pixels, applied in the constructor.
constexpr int panelWidth = 460;
// Shortest time between two progress redraws; render() holds back updates that arrive while this
// interval is still running.
constexpr int progressFrameMs = 50;

// Starts a task that runs on by itself; the model keeps what the task needs.
void detach(QCoro::Task<> task)
{
    Q_UNUSED(task)
}

} // namespace

// The model is a child of the panel, so Qt deletes it with the panel; the list and done pages take
// it by reference.
FileImportView::FileImportView(PanelServices services, QWidget *parent)
    : QWidget(parent), m_services(services), m_model(new FileImport(services, this))
{
    Theme::applyPanelLook(this);
    setFixedWidth(panelWidth);

    auto *heading = new HeadingLabel(QStringLiteral("Enregistrer une référence par son fichier"));
    heading->setFont(Theme::Font::panelTitle());
    heading->setWordWrap(true);

    // Shown by renderReading() only while the model reads chosen files; hidden until then.
    m_readingRow = new QWidget;
    m_busy = new BusyIndicator;
    m_busy->setColor(Theme::Color::accent());
    auto *readingText = new QLabel(QStringLiteral("Lecture des fichiers…"));
    readingText->setFont(Theme::Font::caption());
    auto *readingLayout = new QHBoxLayout(m_readingRow);
    readingLayout->setContentsMargins(0, 0, 0, 0);
    readingLayout->addWidget(m_busy);
    readingLayout->addWidget(readingText, 1);
    m_readingRow->setAccessibleName(QStringLiteral("Lecture des fichiers en cours"));
    m_readingRow->hide();

    // The list and done pages are their own classes; the idle, importing and failed pages are
    // built below, and each builder keeps its widgets in members that render() and renderReading()
    // use.
    m_listPage = new FileImportListPage(*m_model);
    m_donePage = new FileImportDonePage(*m_model, m_services);
    m_pages = new QStackedWidget;
    // The idle page goes in first, so it is current until the first render(); render() switches by
    // widget, so the other pages' order does not matter.
    m_pages->addWidget(buildIdlePage());
    m_pages->addWidget(m_listPage);
    m_pages->addWidget(buildImportingPage());
    m_pages->addWidget(m_donePage);
    m_pages->addWidget(buildFailedPage());
    // A stack is as high as its highest page; the window fits the page on display instead, so
    // the short phases do not sit above the list's empty room.
    const auto fitCurrentPage = [pages = m_pages](int current) {
        for (int i = 0; i < pages->count(); ++i) {
            // Ignored takes a hidden page out of the size calculation, so only the current page's
            // size hint sizes the stack.
            const auto policy = i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            pages->widget(i)->setSizePolicy(policy, policy);
        }
    };
    // Applied once by hand, because currentChanged fires only on later switches.
    fitCurrentPage(m_pages->currentIndex());
    QObject::connect(m_pages, &QStackedWidget::currentChanged, m_pages, fitCurrentPage);

    auto *column = new QVBoxLayout(this);
    const int margin = Theme::Spacing::panelMargin;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(Theme::Spacing::block);
    column->addWidget(heading);
    column->addWidget(m_readingRow);
    // Stretch 1 gives the pages all the height the heading and reading row leave.
    column->addWidget(m_pages, 1);

    QObject::connect(m_listPage, &FileImportListPage::moreFilesRequested, this,
                     &FileImportView::openFilePicker);
    QObject::connect(m_listPage, &FileImportListPage::saveRequested, this,
                     &FileImportView::startImport);
    QObject::connect(m_donePage, &FileImportDonePage::startOverRequested, this,
                     [this] { m_model->startOver(); });
    QObject::connect(m_donePage, &FileImportDonePage::retryFailedRequested, this,
                     [this] { detach(m_model->runFailedAgain()); });
    // Each phase change picks the page again; during import it also carries the progress figures.
    QObject::connect(m_model, &FileImport::phaseChanged, this, &FileImportView::render);
    QObject::connect(m_model, &FileImport::readingChanged, this, &FileImportView::renderReading);
    // Refreshes the skipped-file list shown on the failed page whenever the model's list changes.
    QObject::connect(m_model, &FileImport::skippedFilesChanged, this,
                     [this] { m_failedSkippedLabel->showSkipped(m_model->skippedFiles()); });

    // Return runs the save while the list is shown, when something is ticked.
    windowDefaultAction(m_listPage, [this] { startImport(); });
    // Ctrl+Return works while focus is anywhere in the panel; prominentAction() decides by phase
    // what it does.
    auto *prominent = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    prominent->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(prominent, &QShortcut::activated, this, &FileImportView::prominentAction);
    // Parented to the list page, so Ctrl+A ticks everything only while focus is inside the list
    // page.
    auto *tickAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), m_listPage);
    tickAll->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(tickAll, &QShortcut::activated, this, [this] { m_model->selectAll(); });

    // Single-shot: renderProgress() restarts it after each redraw, so it runs only while progress
    // keeps coming.
    m_progressFrame.setSingleShot(true);
    m_progressFrame.setInterval(progressFrameMs);
    QObject::connect(&m_progressFrame, &QTimer::timeout, this, [this] {
        // Draws an update that render() held back. For example, updates at 0, 10 and 30 ms draw at
        // 0 ms, then once more at 50 ms with the 30 ms figures.
        if (m_progressPending)
            renderProgress();
    });

    // Shows the page for whatever phase the model starts in.
    render();
}

// Builds the idle page and keeps it and its choose button in members for render() and
// renderReading().
QWidget *FileImportView::buildIdlePage()
{
    m_idlePage = new QWidget;
    auto *formats = new QLabel(
        QStringLiteral("Formats acceptés : BibTeX (.bib), RIS (.ris), PubMed (.nbib)\n"
                       "Sélection multiple possible"));
    formats->setWordWrap(true);
    formats->setFont(Theme::Font::fieldValue());
    m_chooseButton = new QPushButton(QStringLiteral("Choisir des fichiers…"));
    Theme::markProminent(m_chooseButton);
    m_chooseButton->setAccessibleName(
        QStringLiteral("Choisir un ou plusieurs fichiers à enregistrer"));
    QObject::connect(m_chooseButton, &QPushButton::clicked, this, &FileImportView::openFilePicker);
    auto *column = new QVBoxLayout(m_idlePage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Spacing::block);
    column->addWidget(formats);
    column->addWidget(m_chooseButton);
    // The stretch keeps the text and button at the top of the page.
    column->addStretch(1);
    return m_idlePage;
}

QWidget *FileImportView::buildImportingPage()
{
    m_importingPage = new QWidget;
    m_progressBar = new QProgressBar;
    // The bar's own text is hidden; m_progressLabel shows the progress text and both carry the
    // spoken label.
    m_progressBar->setTextVisible(false);
    m_progressLabel = new QLabel;
    m_progressLabel->setFont(Theme::Font::fieldValue());
    auto *column = new QVBoxLayout(m_importingPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Spacing::labelGap);
    column->addWidget(m_progressBar);
    column->addWidget(m_progressLabel);
    column->addStretch(1);
    return m_importingPage;
}

QWidget *FileImportView::buildFailedPage()
{
    m_failedPage = new QWidget;
    m_errorLabel = new QLabel;
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(Theme::Font::fieldValue());
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::Color::error().name()));
    // Starts hidden and appears only once showSkipped() gets skipped files.
    m_failedSkippedLabel = new SkippedFilesLabel;
    m_retryButton = new QPushButton(QStringLiteral("Réessayer"));
    QObject::connect(m_retryButton, &QPushButton::clicked, this, [this] { m_model->retry(); });
    auto *column = new QVBoxLayout(m_failedPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Spacing::block);
    column->addWidget(m_errorLabel);
    column->addWidget(m_failedSkippedLabel);
    column->addWidget(m_retryButton, 0, Qt::AlignLeft);
    column->addStretch(1);
    return m_failedPage;
}

void FileImportView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show loads the model's lists; showing the panel again after a hide does not
    // reload them.
    if (!m_shownOnce) {
        m_shownOnce = true;
        detach(m_model->loadLists());
    }
}

void FileImportView::openFilePicker()
{
    // The panel may go while the dialog is open; the dialog and the model both see to that.
    detach(m_model->openFilePicker([this] { return ReferenceFileDialog::choose(this); }));
}

// Guards every way in (save button, Return, Ctrl+Return): nothing happens outside the list phase
// or with no entry selected.
void FileImportView::startImport()
{
    if (!std::holds_alternative<FileImport::List>(m_model->phase()) ||
        m_model->entries().selectedCount() == 0)
        return;
    detach(m_model->runImport());
}

// In the importing, done and failed phases Ctrl+Return does nothing.
void FileImportView::prominentAction()
{
    if (std::holds_alternative<FileImport::Idle>(m_model->phase()))
        openFilePicker();
    else if (std::holds_alternative<FileImport::List>(m_model->phase()))
        startImport();
}

void FileImportView::render()
{
    const FileImport::Phase &phase = m_model->phase();
    if (std::holds_alternative<FileImport::Idle>(phase)) {
        m_pages->setCurrentWidget(m_idlePage);
    } else if (std::holds_alternative<FileImport::List>(phase)) {
        m_pages->setCurrentWidget(m_listPage);
    } else if (std::holds_alternative<FileImport::Importing>(phase)) {
        // Draws at once when the importing page is not yet shown or no frame is running; otherwise
        // it only marks the update pending, and the timer's timeout reads the latest phase.
        if (m_pages->currentWidget() != m_importingPage || !m_progressFrame.isActive())
            renderProgress();
        else
            m_progressPending = true;
    } else if (std::holds_alternative<FileImport::Done>(phase)) {
        // The done page redraws from the model before it is shown.
        m_donePage->render();
        m_pages->setCurrentWidget(m_donePage);
    } else if (const auto *failed = std::get_if<FileImport::Failed>(&phase)) {
        m_errorLabel->setText(failed->message);
        m_errorLabel->setAccessibleName(QStringLiteral("Erreur : ") + failed->message);
        m_pages->setCurrentWidget(m_failedPage);
    }
}

void FileImportView::renderProgress()
{
    // Cleared first, so an update held back by render() is not drawn a second time at the next
    // timeout.
    m_progressPending = false;
    const auto *importing = std::get_if<FileImport::Importing>(&m_model->phase());
    // The timer can fire after the phase has moved on; then nothing is drawn and the timer is not
    // restarted.
    if (!importing)
        return;
    // A maximum of at least 1 keeps the bar determinate. With total 0, the range 0..0 would turn
    // it into a busy bar, whereas 0..1 with value 0 shows an empty bar.
    m_progressBar->setRange(0, std::max(importing->total, 1));
    m_progressBar->setValue(importing->done);
    m_progressLabel->setText(FileImport::progressText(importing->done, importing->total));
    const QString spoken = FileImport::progressSpokenLabel(importing->done, importing->total);
    m_progressLabel->setAccessibleName(spoken);
    m_progressBar->setAccessibleName(spoken);
    // Switching the page here also covers the first update on entering the import phase.
    m_pages->setCurrentWidget(m_importingPage);
    m_progressFrame.start();
}

// While files are being read, both ways to add files and the save button are disabled. Afterwards,
// save comes back only if at least one entry is selected.
void FileImportView::renderReading(bool reading)
{
    m_readingRow->setVisible(reading);
    m_chooseButton->setEnabled(!reading);
    m_listPage->moreFilesButton()->setEnabled(!reading);
    m_listPage->saveButton()->setEnabled(!reading && m_model->entries().selectedCount() > 0);
}

} // namespace veltrane
