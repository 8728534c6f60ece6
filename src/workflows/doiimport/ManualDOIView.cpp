/*
 * Builds the DOI entry panel around a ManualDOIModel. Each edit of the field is copied into the
 * model, and render mirrors the model onto the save button's enabled state and the error label.
 * Save, Ctrl+Return, Return in the field and the window's default action all end in validate,
 * which either passes the cleaned DOI to the callback or re-renders to show the error. Annuler
 * passes an empty string instead. An event filter on the field switches its focused look.
 */
#include "workflows/doiimport/ManualDOIView.h"

#include "windows/HeadingLabel.h"
#include "windows/Theme.h"
#include "windows/VeltraTextFieldStyle.h"
#include "windows/WindowDefaultAction.h"
#include "workflows/doiimport/PanelButtons.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrane {

ManualDOIView::ManualDOIView(std::function<void(const QString &)> onImport, QWidget *parent)
    : QWidget(parent), m_onImport(std::move(onImport))
{
    Theme::applyPanelLook(this);
    setFixedWidth(panelWidth);

    auto *title = new HeadingLabel(QStringLiteral("Enregistrer une référence par son DOI"));
    title->setFont(Theme::Font::panelTitle());
    title->setWordWrap(true);

    m_field = new QLineEdit;
    m_field->setPlaceholderText(QStringLiteral("10.xxxx/…"));
    // No spelling correction nor capitals: a DOI is typed exactly.
    m_field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                 Qt::ImhPreferLatin);
    m_field->setAccessibleName(QStringLiteral("Saisir un DOI"));
    m_field->setAccessibleDescription(QStringLiteral("Exemple : 10.1038/nature12345"));
    m_field->installEventFilter(this);

    auto *label = new QLabel(QStringLiteral("DOI"));
    label->setFont(Theme::Font::fieldLabel());
    label->setBuddy(m_field);

    m_errorLabel = new QLabel;
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(Theme::Font::caption());
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::Color::error().name()));

    // The callback tells a cancel from an import by the empty string, which validate never hands
    // on because a valid DOI starts with "10.".
    m_cancelButton =
        veltrane::cancelButton(QStringLiteral("Annuler"), this, [this] { m_onImport(QString()); });
    m_saveButton = prominentButton(QStringLiteral("Enregistrer"), this, [this] {
        // The blank-field rule is kept in the action itself, as well as in the enabled state that
        // render sets on the button.
        if (m_model.canSave())
            validate();
    });
    m_saveButton->setAccessibleName(QStringLiteral("Enregistrer la référence"));
    m_saveButton->setAccessibleDescription(
        QStringLiteral("Bouton par défaut, activable avec Entrée"));

    auto *column = new QVBoxLayout(this);
    const int margin = Theme::Spacing::panelMargin;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    column->addWidget(title);
    column->addSpacing(Theme::Spacing::block);
    column->addWidget(label);
    column->addSpacing(Theme::Spacing::labelGap);
    column->addWidget(m_field);
    column->addSpacing(Theme::Spacing::labelGap);
    column->addWidget(m_errorLabel);
    column->addSpacing(Theme::Spacing::block);
    column->addLayout(buttonRow({m_cancelButton, m_saveButton}));
    column->addStretch(1);

    // Every edit re-renders, so the save button is enabled as soon as the field holds more than
    // spaces.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.setDoi(text);
        render();
    });
    // Submitting the field checks whatever it holds, even nothing; Return elsewhere in the
    // window only acts on a field with more than spaces. The window sees Return before the
    // field does, so its action tells the two apart by where the keyboard is.
    connect(m_field, &QLineEdit::returnPressed, this, &ManualDOIView::validate);
    windowDefaultAction(this, [this] {
        if (m_field->hasFocus() || m_model.canSave())
            validate();
    });
    // The panel starts with the save button disabled for the empty field and the error label
    // hidden.
    render();
    renderFieldStyle(false);
}

void ManualDOIView::validate()
{
    const std::optional<QString> doi = m_model.validate();
    if (doi) {
        // The workflow may replace this panel from inside the call.
        m_onImport(*doi);
        // Returns without calling render, so nothing of this view is touched after the callback.
        return;
    }
    render();
}

void ManualDOIView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus goes to the field on the first show only, so showing the panel again leaves the
    // keyboard where the user put it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        m_field->setFocus(Qt::OtherFocusReason);
    }
}

bool ManualDOIView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn) {
            renderFieldStyle(true);
        } else if (event->type() == QEvent::FocusOut) {
            // The field keeps its look while the whole window is in the background.
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                renderFieldStyle(false);
        }
    }
    // The base filter lets the event through, so the field still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void ManualDOIView::render()
{
    m_saveButton->setEnabled(m_model.canSave());
    m_errorLabel->setVisible(m_model.showsError());
    m_errorLabel->setText(m_model.error());
    // The accessible name is emptied while the label is hidden, so a screen reader does not read
    // an absent error.
    m_errorLabel->setAccessibleName(m_model.showsError() ? m_model.errorSpokenText() : QString());
}

void ManualDOIView::renderFieldStyle(bool focused)
{
    VeltraTextFieldStyle(focused).applyTo(m_field);
}

} // namespace veltrane
