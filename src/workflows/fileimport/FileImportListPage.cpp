/*
 * Shows the entries read from the chosen files with their ticks, the files that were skipped, and
 * the dovadagraphy and group choices, and passes the two button presses on as signals. The widgets
 * read from the FileImport model and write back to it: the list view works directly on the model's
 * entry list, and the choice sections copy their ticks into the model's selected sets. Three model
 * signals drive the refresh: the ticked count redraws the counts, a new skipped list redraws that
 * label, and loaded lists rebuild the choice sections.
 */
#include "workflows/fileimport/FileImportListPage.h"

#include "windows/Theme.h"
#include "workflows/fileimport/EntryDelegate.h"
#include "workflows/fileimport/FileImport.h"
#include "workflows/shared/CheckboxSection.h"
#include "workflows/shared/SelectableItem.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrane {

namespace {

// Height limit in pixels for the entry list; renderCounts() sizes the list below it to fit its
// rows.
constexpr int entryListMaxHeight = 220;

} // namespace

FileImportListPage::FileImportListPage(FileImport &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    m_countLabel = new QLabel;
    m_countLabel->setFont(Theme::Font::caption());
    m_selectAllButton = new QPushButton;
    QObject::connect(m_selectAllButton, &QPushButton::clicked, this,
                     [this] { m_model.toggleAll(); });
    auto *countRow = new QHBoxLayout;
    countRow->addWidget(m_countLabel, 1);
    countRow->addWidget(m_selectAllButton);

    m_entryView = new QListView;
    m_entryView->setModel(&m_model.entries());
    m_entryView->setItemDelegate(new EntryDelegate(m_entryView));
    // One height for every row: the view lays out 60,000 rows without measuring each.
    m_entryView->setUniformItemSizes(true);
    m_entryView->setSelectionMode(QAbstractItemView::NoSelection);
    // Ticks are the only state the list keeps; the view neither selects nor edits rows.
    m_entryView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_entryView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_entryView->setMaximumHeight(entryListMaxHeight);
    m_entryView->setAccessibleName(QStringLiteral("Références trouvées"));
    // Sends the view's events through eventFilter() so that Ctrl+A can be taken over.
    m_entryView->installEventFilter(this);

    m_skippedLabel = new SkippedFilesLabel;

    m_choices = new QVBoxLayout;
    // Left empty here; renderChoices() fills it with the two sections.
    m_choices->setSpacing(Theme::Spacing::block);

    m_moreFilesButton = new QPushButton(QStringLiteral("Choisir d'autres fichiers"));
    m_moreFilesButton->setAccessibleName(QStringLiteral("Ajouter d'autres fichiers à la liste"));
    QObject::connect(m_moreFilesButton, &QPushButton::clicked, this,
                     &FileImportListPage::moreFilesRequested);
    m_saveButton = new QPushButton(QStringLiteral("Enregistrer"));
    Theme::markProminent(m_saveButton);
    QObject::connect(m_saveButton, &QPushButton::clicked, this,
                     &FileImportListPage::saveRequested);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_moreFilesButton);
    buttons->addStretch(1);
    buttons->addWidget(m_saveButton);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Spacing::labelGap);
    column->addLayout(countRow);
    column->addWidget(m_entryView);
    column->addWidget(m_skippedLabel);
    column->addSpacing(Theme::Spacing::block - Theme::Spacing::labelGap);
    column->addLayout(m_choices);
    column->addSpacing(Theme::Spacing::block - Theme::Spacing::labelGap);
    column->addLayout(buttons);

    // The page does not redraw on its own: these three links are what keep it in step with the
    // model.
    QObject::connect(&m_model.entries(), &EntryListModel::selectedCountChanged, this,
                     &FileImportListPage::renderCounts);
    QObject::connect(&m_model, &FileImport::skippedFilesChanged, this,
                     &FileImportListPage::renderSkipped);
    QObject::connect(&m_model, &FileImport::listsLoaded, this,
                     &FileImportListPage::renderChoices);
    // Renders once at construction, since the model may already hold entries, skipped files or
    // lists.
    renderCounts();
    renderSkipped();
    renderChoices();
}

// The list view takes Ctrl+A for its own row selection, which this list does not use: there it
// ticks every entry, as everywhere else in the panel.
bool FileImportListPage::eventFilter(QObject *watched, QEvent *event)
{
    // Both event types are caught. Accepting the shortcut override keeps Ctrl+A from acting as a
    // shortcut and makes it arrive as a key press, which then ticks all entries. Returning true
    // keeps the view's own select-all from running.
    if (watched == m_entryView &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::SelectAll)) {
        event->accept();
        if (event->type() == QEvent::KeyPress)
            m_model.selectAll();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FileImportListPage::renderCounts()
{
    const EntryListModel &entries = m_model.entries();
    const int selected = entries.selectedCount();
    const int total = entries.rowCount();
    m_countLabel->setText(FileImport::countLine(selected, total));
    m_countLabel->setAccessibleName(FileImport::countSpokenLabel(selected, total));
    m_selectAllButton->setText(FileImport::selectAllLabel(entries.allSelected()));
    // With no ticks there is nothing to save, so the button is disabled and the Enter hint below
    // is left empty.
    m_saveButton->setEnabled(selected > 0);
    // As high as its rows, up to its limit; it scrolls beyond.
    const int rowHeight = total > 0 ? m_entryView->sizeHintForRow(0) : 0;
    // Five rows of 24 pixels with a frame of 1 give 122; twenty give 482, which is capped to 220.
    // With no entries the row height is 0, so only the frame remains.
    m_entryView->setFixedHeight(std::min(
        entryListMaxHeight, std::max(1, total) * rowHeight + 2 * m_entryView->frameWidth()));
    m_saveButton->setAccessibleName(FileImport::importButtonLabel(selected));
    m_saveButton->setAccessibleDescription(
        selected > 0 ? QStringLiteral("Bouton par défaut, activable avec Entrée") : QString());
}

void FileImportListPage::renderSkipped()
{
    m_skippedLabel->showSkipped(m_model.skippedFiles());
}

void FileImportListPage::renderChoices()
{
    // Deletes the previous sections before making new ones, so that a second load does not leave
    // two of each; on the first call both pointers are null.
    delete m_dovadaSection;
    delete m_groupSection;
    m_dovadaSection = new CheckboxSection(QStringLiteral("Dovadagraphies"),
                                          selectableItems(m_model.dovadas()),
                                          QStringLiteral("Aucune dovadagraphie disponible."));
    // The new section starts from the model's current ticks, so a rebuild keeps the choices
    // already made.
    m_dovadaSection->setSelection(m_model.selectedDovadas());
    // Each change of ticks is copied straight into the model's selected set.
    QObject::connect(m_dovadaSection, &CheckboxSection::selectionChanged, this,
                     [this](const QSet<QString> &ids) { m_model.setSelectedDovadas(ids); });
    m_groupSection = new CheckboxSection(QStringLiteral("Groupes"), selectableItems(m_model.groups()),
                                         QStringLiteral("Aucun groupe disponible."));
    m_groupSection->setSelection(m_model.selectedGroups());
    QObject::connect(m_groupSection, &CheckboxSection::selectionChanged, this,
                     [this](const QSet<QString> &ids) { m_model.setSelectedGroups(ids); });
    // Dovadagraphies are placed above groups.
    m_choices->addWidget(m_dovadaSection);
    m_choices->addWidget(m_groupSection);
}

} // namespace veltrane
