/*
 * Builds and refreshes the summary shown once an import run has ended, reading everything from the
 * FileImport model's done phase, its not-saved entries and its saved references. The constructor
 * lays out the widgets once, and render() rebuilds the status lines, the not-saved list with its
 * retry button, and the saved rows. Saved rows are made forty at a time by addSavedRows(): first
 * from render(), then each time the scroll area nears its bottom. m_savedRows serves as the shared
 * cursor into importedRefs().
 */
#include "workflows/fileimport/FileImportDonePage.h"

#include "windows/HeadingLabel.h"
#include "windows/Theme.h"
#include "workflows/fileimport/FileImport.h"
#include "workflows/shared/ManageFieldsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace veltrane {

namespace {

// Height limits in pixels: the saved area and the not-saved list grow with their rows up to these
// heights and scroll beyond them.
constexpr int savedListMaxHeight = 260;
constexpr int notSavedListMaxHeight = 120;
// Rows of saved references made at a time: a run of thousands would otherwise build thousands
// of note editors before the summary shows.
constexpr int savedRowsPerBatch = 40;

} // namespace

FileImportDonePage::FileImportDonePage(FileImport &model, PanelServices services, QWidget *parent)
    : QWidget(parent), m_model(model), m_services(services)
{
    // Holds only the status labels that render() adds and deletes; it sits at the top of the page.
    m_statusColumn = new QVBoxLayout;
    m_statusColumn->setSpacing(Theme::Spacing::labelGap);

    m_notSavedHeading = new HeadingLabel(QString());
    m_notSavedHeading->setFont(Theme::Font::sectionTitle());
    m_notSavedList = new QListWidget;
    m_notSavedList->setMaximumHeight(notSavedListMaxHeight);
    m_notSavedList->setWordWrap(true);
    m_notSavedList->setSelectionMode(QAbstractItemView::NoSelection);
    m_notSavedList->setUniformItemSizes(true);
    // Its text and visibility are set by render(), from the count of retryable entries.
    m_retryFailedButton = new QPushButton;
    QObject::connect(m_retryFailedButton, &QPushButton::clicked, this,
                     &FileImportDonePage::retryFailedRequested);

    m_savedArea = new QScrollArea;
    m_savedArea->setWidgetResizable(true);
    m_savedArea->setFrameShape(QFrame::NoFrame);
    m_savedArea->setMaximumHeight(savedListMaxHeight);
    // Lets the page background show through the scroll area and the content widget inside its
    // viewport.
    m_savedArea->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                              " { background: transparent; }"));
    auto *savedContent = new QWidget;
    savedContent->setAutoFillBackground(false);
    m_savedColumn = new QVBoxLayout(savedContent);
    m_savedColumn->setContentsMargins(0, 0, 0, 0);
    m_savedColumn->setSpacing(Theme::Spacing::block);
    // The stretch stays the last item of the column: rows are inserted before it, and render()
    // removes everything but it.
    m_savedColumn->addStretch(1);
    m_savedArea->setWidget(savedContent);
    // Loads the next batch when the view comes within 40 pixels of the bottom; with a maximum of
    // 900, a value of 860 or more triggers it. Once every reference has a row, addSavedRows() adds
    // nothing and only sets the height again.
    QObject::connect(m_savedArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
                     [this](int value) {
                         if (value >= m_savedArea->verticalScrollBar()->maximum() - 40)
                             addSavedRows();
                     });

    m_startOverButton = new QPushButton(QStringLiteral("Enregistrer d'autres fichiers"));
    m_startOverButton->setAccessibleName(QStringLiteral("Recommencer avec d'autres fichiers"));
    QObject::connect(m_startOverButton, &QPushButton::clicked, this,
                     &FileImportDonePage::startOverRequested);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Spacing::labelGap);
    column->addLayout(m_statusColumn);
    column->addSpacing(Theme::Spacing::labelGap);
    column->addWidget(m_notSavedHeading);
    column->addWidget(m_notSavedList);
    column->addWidget(m_retryFailedButton, 0, Qt::AlignLeft);
    column->addSpacing(Theme::Spacing::labelGap);
    column->addWidget(m_savedArea, 1);
    column->addSpacing(Theme::Spacing::labelGap);
    column->addWidget(m_startOverButton, 0, Qt::AlignRight);
}

QLabel *FileImportDonePage::statusLine(const QString &text, const QString &spoken,
                                       const QColor &color)
{
    auto *label = new QLabel(text);
    label->setFont(Theme::Font::fieldLabel());
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    label->setAccessibleName(spoken);
    return label;
}

void FileImportDonePage::render()
{
    // Removes the previous run's lines first, so that a second render does not stack them; this
    // happens even when the phase is no longer done.
    qDeleteAll(m_statusLabels);
    m_statusLabels.clear();
    const auto *done = std::get_if<FileImport::Done>(&m_model.phase());
    // Only the done phase has counts to show; in any other phase the rest of the page is left as
    // it was.
    if (!done)
        return;
    if (done->imported >= 1)
        m_statusLabels << statusLine(FileImport::importedLine(done->imported),
                                     FileImport::importedSpokenLabel(done->imported),
                                     Theme::Color::success());
    // The duplicate text is spoken as it is written, while the other two lines have spoken labels
    // of their own.
    if (done->duplicates >= 1) {
        const QString text = FileImport::duplicateMessage(done->duplicates);
        m_statusLabels << statusLine(text, text, Theme::Color::duplicate());
    }
    if (done->failed >= 1)
        m_statusLabels << statusLine(FileImport::failedLine(done->failed),
                                     FileImport::failedSpokenLabel(done->failed),
                                     Theme::Color::error());
    for (QLabel *label : std::as_const(m_statusLabels))
        m_statusColumn->addWidget(label);

    const QList<FileImport::NotSaved> &notSaved = m_model.notSaved();
    m_notSavedList->clear();
    for (const FileImport::NotSaved &entry : notSaved) {
        // Shown with a dash between title and reason and spoken with a colon; duplicates are drawn
        // in the duplicate colour and failures in the error colour.
        auto *item = new QListWidgetItem(entry.title + QStringLiteral(" — ") + entry.reason);
        item->setData(Qt::AccessibleTextRole, entry.title + QStringLiteral(" : ") + entry.reason);
        item->setForeground(entry.duplicate ? Theme::Color::duplicate() : Theme::Color::error());
        m_notSavedList->addItem(item);
    }
    // As high as its rows, up to its limit; it scrolls beyond.
    const int rowHeight = notSaved.isEmpty() ? 0 : m_notSavedList->sizeHintForRow(0);
    // Three rows of 20 pixels with a frame of 1 give 60 + 2 + 4 = 66; ten such rows give 206,
    // which is capped to 120.
    m_notSavedList->setFixedHeight(
        std::min(notSavedListMaxHeight,
                 int(notSaved.size()) * rowHeight + 2 * m_notSavedList->frameWidth() + 4));
    m_notSavedHeading->setText(FileImport::notSavedHeading(int(notSaved.size())));
    m_notSavedHeading->setVisible(!notSaved.isEmpty());
    m_notSavedList->setVisible(!notSaved.isEmpty());
    // The retryable count covers failures only, so a run with nothing but duplicates shows the
    // list but hides the retry button.
    const int retryable = m_model.retryableCount();
    m_retryFailedButton->setText(FileImport::retryFailedLabel(retryable));
    m_retryFailedButton->setAccessibleName(
        QStringLiteral("Enregistrer à nouveau les références en échec"));
    m_retryFailedButton->setVisible(retryable > 0);

    // The saved references of an earlier run go; the new ones come in batches.
    while (m_savedColumn->count() > 1) {
        // Keeps the trailing stretch; every other item is a row widget made by addSavedRows().
        QLayoutItem *item = m_savedColumn->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Resets the cursor so that the new run's references are shown from their first.
    m_savedRows = 0;
    addSavedRows();
    // Hidden when the run saved no reference.
    m_savedArea->setVisible(!m_model.importedRefs().isEmpty());
}

void FileImportDonePage::addSavedRows()
{
    const QList<ImportedRef> &saved = m_model.importedRefs();
    // Takes at most forty more references from the cursor. With 100 saved, successive calls give
    // rows 0–39, 40–79, then 80–99, and later calls add none.
    const int end = std::min(int(saved.size()), m_savedRows + savedRowsPerBatch);
    for (; m_savedRows < end; ++m_savedRows) {
        const ImportedRef &reference = saved.at(m_savedRows);
        auto *row = new QWidget;
        auto *rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(Theme::Spacing::labelGap);
        auto *title = new HeadingLabel(reference.title);
        title->setFont(Theme::Font::fieldLabel());
        title->setWordWrap(true);
        title->setTextFormat(Qt::PlainText);
        rowColumn->addWidget(title);
        // Each row carries the reference's identifier and note fields, built from its id and ident
        // with the panel's services.
        rowColumn->addWidget(new ManageFieldsView(reference.id, reference.ident, m_services));
        // Inserted just before the trailing stretch, so the rows stay packed at the top in saved
        // order.
        m_savedColumn->insertWidget(m_savedColumn->count() - 1, row);
    }
    // The area takes the height of its rows up to its limit, so that a short summary is not
    // squeezed into a scrolling strip.
    const int wanted = m_savedArea->widget()->sizeHint().height();
    // Recomputed after each batch, because the content has grown.
    m_savedArea->setFixedHeight(std::min(savedListMaxHeight, wanted));
}

} // namespace veltrane
