#pragma once

#include "service/VeltraDovadagraphy.h"
#include "service/VeltraGroup.h"
#include "workflows/doiimport/DOIImportFlow.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace veltrane {

class CheckboxSection;

// The confirmation of the DOI import: the essentials of the reference, a warning when the
// account already holds the DOI, and the dovadagraphies and groups to place it in. It saves or
// cancels through its two callbacks and does no network work itself.
class DOIImportView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int panelWidth = 460;
    static constexpr int labelColumnWidth = 70;

    struct Content
    {
        QString doi;
        std::optional<QString> title;
        std::optional<QString> authors;
        std::optional<QString> journal;
        std::optional<QString> year;
        QList<VeltraGroup> groups;
        QList<VeltraDovadagraphy> dovadas;
        bool isDuplicate = false;
        // Set by no caller today: the workflow saves a DOI whatever metadata it found.
        bool metadataUnavailable = false;
    };
    // One line of the reference's essentials: its label (without " :") and its value.
    struct Row
    {
        QString label;
        QString value;
        friend bool operator==(const Row &, const Row &) = default;
    };

    using ImportAction =
        std::function<void(const QSet<QString> &groupIds, const QSet<QString> &dovadaIds)>;

    DOIImportView(Content content, ImportAction onImport, std::function<void()> onCancel,
                  QWidget *parent = nullptr);

    // The rows shown, in order: each only when its value is present, except the DOI.
    static QList<Row> rows(const Content &content);
    // What the confirmation phase shows: its record read through the flow's CSL rules.
    static Content contentOf(const DOIImportFlow::Confirmation &confirmation);

    // "Enregistrer", and the window's Return.
    void requestImport();

    QLabel *duplicateWarning() const { return m_duplicateWarning; }
    QList<QWidget *> rowWidgets() const { return m_rowWidgets; }
    CheckboxSection *dovadasSection() const { return m_dovadasSection; }
    CheckboxSection *groupsSection() const { return m_groupsSection; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *saveButton() const { return m_saveButton; }

private:
    QWidget *warningLine(const QString &text, const QString &spoken);
    QWidget *rowWidget(const Row &row);

    Content m_content;
    ImportAction m_onImport;
    std::function<void()> m_onCancel;

    QLabel *m_duplicateWarning = nullptr;
    QList<QWidget *> m_rowWidgets;
    CheckboxSection *m_dovadasSection = nullptr;
    CheckboxSection *m_groupsSection = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_saveButton = nullptr;
};

} // namespace veltrane
