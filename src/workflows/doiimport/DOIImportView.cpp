/*
 * Builds the confirmation panel from one Content snapshot taken at construction. The snapshot
 * supplies the optional warnings, the reference's rows in the order set by rows(), and two
 * checkbox sections listing the dovadagraphies and the groups. Both the "Enregistrer" button and
 * the window's default action go through requestImport(). That method passes the two sections'
 * current selections to the import callback, and the cancel button calls the cancel callback. The
 * panel only reports the user's choice through these callbacks.
 */
#include "workflows/doiimport/DOIImportView.h"

#include "windows/HeadingLabel.h"
#include "windows/Theme.h"
#include "windows/WindowDefaultAction.h"
#include "workflows/doiimport/PanelButtons.h"
#include "workflows/shared/CheckboxSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrane {

DOIImportView::DOIImportView(Content content, ImportAction onImport, std::function<void()> onCancel,
                             QWidget *parent)
    : QWidget(parent), m_content(std::move(content)), m_onImport(std::move(onImport)),
      m_onCancel(std::move(onCancel))
{
    Theme::applyPanelLook(this);
    setFixedWidth(panelWidth);

    auto *column = new QVBoxLayout(this);
    const int margin = Theme::Spacing::panelMargin;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);

    auto *title = new HeadingLabel(QStringLiteral("Enregistrer dans Veltrane"));
    title->setFont(Theme::Font::panelTitle());
    column->addWidget(title);
    column->addSpacing(Theme::Spacing::block);

    // The duplicate label is looked up by its object name so that duplicateWarning() can return
    // it. Changing the name in warningLine breaks this lookup, and the accessor then returns
    // nullptr.
    if (m_content.isDuplicate) {
        QWidget *line = warningLine(
            QStringLiteral("Cette référence est déjà présente dans votre dovadathèque."),
            QStringLiteral("Attention, cette référence est déjà présente dans votre dovadathèque"));
        m_duplicateWarning = line->findChild<QLabel *>(QStringLiteral("warningText"));
        column->addWidget(line);
        column->addSpacing(Theme::Spacing::labelGap);
    }
    if (m_content.metadataUnavailable) {
        column->addWidget(warningLine(
            QStringLiteral(
                "Impossible de récupérer les informations de cette référence. Vérifiez le DOI."),
            QStringLiteral("Attention, les informations de cette référence n'ont pas pu être "
                           "récupérées, vérifiez le DOI")));
        column->addSpacing(Theme::Spacing::labelGap);
    }
    // Each warning already adds labelGap after itself, and this step tops the last gap up to
    // block. With block 12 and labelGap 4, the total is 4 + 8 = 12.
    if (m_content.isDuplicate || m_content.metadataUnavailable)
        column->addSpacing(Theme::Spacing::block - Theme::Spacing::labelGap);

    auto *essentials = new QWidget;
    essentials->setAccessibleName(QStringLiteral("Référence"));
    auto *rowsLayout = new QVBoxLayout(essentials);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(Theme::Spacing::labelGap);
    for (const Row &row : rows(m_content)) {
        QWidget *widget = rowWidget(row);
        m_rowWidgets.append(widget);
        rowsLayout->addWidget(widget);
    }
    column->addWidget(essentials);
    column->addSpacing(Theme::Spacing::block + 4);

    // Dovadagraphies are placed above groups on screen, but the import callback receives groups
    // first.
    m_dovadasSection =
        new CheckboxSection(QStringLiteral("Dovadagraphies"), selectableItems(m_content.dovadas),
                            QStringLiteral("Aucune dovadagraphie disponible."));
    m_groupsSection =
        new CheckboxSection(QStringLiteral("Groupes"), selectableItems(m_content.groups),
                            QStringLiteral("Aucun groupe disponible."));
    column->addWidget(m_dovadasSection);
    column->addSpacing(Theme::Spacing::block);
    column->addWidget(m_groupsSection);
    column->addSpacing(Theme::Spacing::block + 4);

    m_cancelButton = veltrane::cancelButton(QStringLiteral("Annuler"), this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    m_saveButton =
        prominentButton(QStringLiteral("Enregistrer"), this, [this] { requestImport(); });
    m_saveButton->setAccessibleName(QStringLiteral("Enregistrer la référence dans Veltrane"));
    // Disabling the button stops only clicks. Return reaches requestImport through the window's
    // default action, so requestImport repeats the same check.
    m_saveButton->setEnabled(!m_content.metadataUnavailable);
    m_saveButton->setAccessibleDescription(
        m_content.metadataUnavailable ? QStringLiteral("Désactivé, informations non récupérées")
                                      : QStringLiteral("Bouton par défaut, activable avec Entrée"));
    column->addLayout(buttonRow({m_cancelButton, m_saveButton}));
    column->addStretch(1);

    windowDefaultAction(this, [this] { requestImport(); });
}

// metadataUnavailable is never set here and stays false. The title and the journal are read from
// the CSL keys "title" and "container-title".
DOIImportView::Content DOIImportView::contentOf(const DOIImportFlow::Confirmation &confirmation)
{
    Content content;
    content.doi = confirmation.doi;
    content.title = DOIImportFlow::cslText(confirmation.csl, QLatin1StringView("title"));
    content.authors = DOIImportFlow::cslAuthors(confirmation.csl);
    content.journal =
        DOIImportFlow::cslText(confirmation.csl, QLatin1StringView("container-title"));
    content.year = DOIImportFlow::cslYear(confirmation.csl);
    content.groups = confirmation.groups;
    content.dovadas = confirmation.dovadas;
    content.isDuplicate = confirmation.isDuplicate;
    return content;
}

QList<DOIImportView::Row> DOIImportView::rows(const Content &content)
{
    QList<Row> shown;
    // Only a missing value is skipped; a present empty string still produces a row with an empty
    // value.
    const auto add = [&shown](const char *label, const std::optional<QString> &value) {
        if (value)
            shown.append({QString::fromUtf8(label), *value});
    };
    add("Titre", content.title);
    add("Auteurs", content.authors);
    add("Revue", content.journal);
    add("Année", content.year);
    // The DOI row is added unconditionally and always comes last, so the list is never empty.
    shown.append({QStringLiteral("DOI"), content.doi});
    return shown;
}

void DOIImportView::requestImport()
{
    if (m_content.metadataUnavailable || !m_onImport)
        return;
    // The order matches ImportAction, groups then dovadagraphies, which is the reverse of the
    // on-screen order.
    m_onImport(m_groupsSection->selection(), m_dovadasSection->selection());
}

QWidget *DOIImportView::warningLine(const QString &text, const QString &spoken)
{
    auto *line = new QWidget;
    line->setAccessibleName(spoken);
    const QString colour = QStringLiteral("color: %1;").arg(Theme::Color::error().name());
    auto *mark = new QLabel(QStringLiteral("⚠"));
    mark->setStyleSheet(colour);
    mark->setAlignment(Qt::AlignTop);
    auto *label = new QLabel(text);
    // The constructor's findChild depends on this exact name.
    label->setObjectName(QStringLiteral("warningText"));
    label->setWordWrap(true);
    label->setFont(Theme::Font::fieldValue());
    label->setStyleSheet(colour);
    label->setAccessibleName(spoken);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Spacing::labelGap);
    layout->addWidget(mark);
    layout->addWidget(label, 1);
    return line;
}

QWidget *DOIImportView::rowWidget(const Row &row)
{
    auto *widget = new QWidget;
    const QString spoken = row.label + QStringLiteral(" : ") + row.value;
    widget->setAccessibleName(spoken);

    auto *label = new QLabel(row.label + QStringLiteral(" :"));
    label->setFont(Theme::Font::fieldLabel());
    // The fixed 70-pixel column with right alignment lines up every " :" whatever the label's
    // length.
    label->setFixedWidth(labelColumnWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::Color::secondary().name()));

    auto *value = new QLabel(row.value);
    value->setFont(Theme::Font::fieldValue());
    value->setWordWrap(true);
    // The value comes from the fetched record and is always shown as plain text, never as markup.
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    value->setAccessibleName(spoken);

    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::Spacing::labelGap + 2);
    layout->addWidget(label);
    layout->addWidget(value, 1);
    return widget;
}

} // namespace veltrane
