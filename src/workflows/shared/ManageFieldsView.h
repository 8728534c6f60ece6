#pragma once

#include "workflows/PanelServices.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace veltrane {

class ManageFieldsModel;

// The copy-identifier and note piece for one saved reference: the identifier button (when the
// service gave an identifier), the note editor and its save button, each with its feedback.
class ManageFieldsView : public QWidget
{
    Q_OBJECT

public:
    ManageFieldsView(qint64 idRef, std::optional<QString> ident, PanelServices services,
                     QWidget *parent = nullptr);

    ManageFieldsModel &model() const { return *m_model; }

    // Puts "[ident]" on the clipboard and shows "✓ Copié" for 2 seconds.
    void copyIdent();
    void saveNote();

    QPushButton *copyButton() const { return m_copyButton; }
    QLabel *copiedLabel() const { return m_copiedLabel; }
    QPlainTextEdit *noteEditor() const { return m_noteEditor; }
    QPushButton *saveNoteButton() const { return m_saveNoteButton; }
    QLabel *noteSavedLabel() const { return m_noteSavedLabel; }

private:
    void render();

    ManageFieldsModel *m_model;
    QPushButton *m_copyButton = nullptr;
    QLabel *m_copiedLabel = nullptr;
    QPlainTextEdit *m_noteEditor = nullptr;
    QPushButton *m_saveNoteButton = nullptr;
    QLabel *m_noteSavedLabel = nullptr;
};

} // namespace veltrane
