/*
 * Builds the panel shown once a reference has been saved. It contains a heading, a
 * ManageFieldsView for the saved reference's id and ident, and a "Terminé" button that calls the
 * close callback. The panel holds no state of its own beyond these widgets.
 */
#include "workflows/doiimport/DOIManageView.h"

#include "windows/HeadingLabel.h"
#include "windows/Theme.h"
#include "workflows/doiimport/PanelButtons.h"
#include "workflows/shared/ManageFieldsView.h"

#include <QKeySequence>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrane {

DOIManageView::DOIManageView(qint64 idRef, std::optional<QString> ident,
                             std::function<void()> onClose, PanelServices services, QWidget *parent)
    : QWidget(parent)
{
    Theme::applyPanelLook(this);
    setFixedWidth(panelWidth);

    auto *title = new HeadingLabel(QStringLiteral("Référence enregistrée"));
    title->setFont(Theme::Font::panelTitle());
    // The id, ident and services are passed straight through; this panel does nothing else with
    // them.
    m_fields = new ManageFieldsView(idRef, std::move(ident), services);

    // The main button of this panel ends it, so it answers Ctrl+Escape like a cancel.
    m_doneButton = panelButton(QStringLiteral("Terminé"), this,
                               QKeySequence(Qt::CTRL | Qt::Key_Escape), [onClose] {
                                   // A null close callback makes the button do nothing, with no
                                   // error.
                                   if (onClose)
                                       onClose();
                               });
    Theme::markProminent(m_doneButton);
    m_doneButton->setAccessibleName(QStringLiteral("Fermer"));

    auto *column = new QVBoxLayout(this);
    const int margin = Theme::Spacing::panelMargin;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(Theme::Spacing::block);
    column->addWidget(m_fields);
    column->addSpacing(Theme::Spacing::block + 4);
    column->addLayout(buttonRow({m_doneButton}));
    column->addStretch(1);
}

} // namespace veltrane
