#pragma once

#include "workflows/fileimport/SkippedFilesLabel.h"

#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QVBoxLayout;

namespace veltrane {

class CheckboxSection;
class FileImport;

// The list phase of the file import panel: the count line and the select-all button, the
// entries with their ticks, the skipped files, the dovadagraphy and group choices, and the two
// buttons.
class FileImportListPage : public QWidget
{
    Q_OBJECT

public:
    FileImportListPage(FileImport &model, QWidget *parent = nullptr);

    QLabel *countLabel() const { return m_countLabel; }
    QPushButton *selectAllButton() const { return m_selectAllButton; }
    QListView *entryView() const { return m_entryView; }
    QLabel *skippedLabel() const { return m_skippedLabel; }
    CheckboxSection *dovadaSection() const { return m_dovadaSection; }
    CheckboxSection *groupSection() const { return m_groupSection; }
    QPushButton *moreFilesButton() const { return m_moreFilesButton; }
    QPushButton *saveButton() const { return m_saveButton; }

    // The count line, the select-all label and the save button, from the running count.
    void renderCounts();
    void renderSkipped();
    // The two choice lists, from the model's groups and dovadagraphies.
    void renderChoices();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void moreFilesRequested();
    void saveRequested();

private:
    FileImport &m_model;
    QLabel *m_countLabel = nullptr;
    QPushButton *m_selectAllButton = nullptr;
    QListView *m_entryView = nullptr;
    SkippedFilesLabel *m_skippedLabel = nullptr;
    QVBoxLayout *m_choices = nullptr;
    CheckboxSection *m_dovadaSection = nullptr;
    CheckboxSection *m_groupSection = nullptr;
    QPushButton *m_moreFilesButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace veltrane
