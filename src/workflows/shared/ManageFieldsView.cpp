/*
 * Builds the identifier-and-note widget for one reference on top of a ManageFieldsModel it owns.
 * Clicks go to the model to copy or save the note, and note edits are copied into the model as
 * they are typed. Every changed signal from the model makes render() show or hide the two feedback
 * labels. The identifier row exists only when the model shows an identifier.
 */
#include "workflows/shared/ManageFieldsView.h"

#include "windows/HeadingLabel.h"
#include "windows/Theme.h"
#include "workflows/shared/ManageFieldsModel.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltrane {

namespace {

// Fixed height of the note editor in pixels.
constexpr int noteHeight = 80;

HeadingLabel *sectionHeading(const QString &text)
{
    auto *heading = new HeadingLabel(text);
    heading->setFont(Theme::Font::sectionTitle());
    return heading;
}

QLabel *feedbackLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(Theme::Font::caption());
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::Color::success().name()));
    // The row does not jump when the feedback comes and goes.
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    return label;
}

// A row of a button and its feedback text, which takes its place only while shown.
QHBoxLayout *feedbackRow(QPushButton *button, QLabel *feedback)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(Theme::Spacing::labelGap * 2);
    row->addWidget(button);
    row->addWidget(feedback);
    row->addStretch(1);
    return row;
}

} // namespace

ManageFieldsView::ManageFieldsView(qint64 idRef, std::optional<QString> ident,
                                   PanelServices services, QWidget *parent)
    : QWidget(parent), m_model(new ManageFieldsModel(idRef, std::move(ident), services, this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Spacing::labelGap);

    // Without an identifier, m_copyButton and m_copiedLabel stay null, and render() checks for
    // that.
    if (m_model->showsIdent()) {
        column->addWidget(sectionHeading(QStringLiteral("Identifiant")));
        m_copyButton = new QPushButton(m_model->copyText());
        m_copyButton->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_copyButton->setAccessibleName(m_model->copySpokenName());
        m_copiedLabel = feedbackLabel(QStringLiteral("✓ Copié"));
        column->addLayout(feedbackRow(m_copyButton, m_copiedLabel));
        // The column already adds labelGap after the row, so this makes the total gap a full
        // block.
        column->addSpacing(Theme::Spacing::block - Theme::Spacing::labelGap);
        connect(m_copyButton, &QPushButton::clicked, this, &ManageFieldsView::copyIdent);
    }

    column->addWidget(sectionHeading(QStringLiteral("Note")));
    m_noteEditor = new QPlainTextEdit;
    m_noteEditor->setFont(Theme::Font::input());
    m_noteEditor->setFixedHeight(noteHeight);
    // Tab moves focus out of the editor instead of typing a tab into the note.
    m_noteEditor->setTabChangesFocus(true);
    m_noteEditor->setAccessibleName(QStringLiteral("Note personnelle sur cette référence"));
    m_noteEditor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1;"
                                               " border: 1px solid %2; border-radius: %3px; }")
                                    .arg(Theme::Field::background().name(),
                                         Theme::Field::border().name())
                                    .arg(Theme::Spacing::cornerRadius));
    column->addWidget(m_noteEditor);
    // Each edit updates the model's note, so saveNote() sends the text exactly as it stands at the
    // click.
    connect(m_noteEditor, &QPlainTextEdit::textChanged, this,
            [this] { m_model->setNote(m_noteEditor->toPlainText()); });

    m_saveNoteButton = new QPushButton(QStringLiteral("Enregistrer la note"));
    m_saveNoteButton->setAccessibleName(QStringLiteral("Enregistrer la note"));
    m_noteSavedLabel = feedbackLabel(QStringLiteral("✓ Enregistrée"));
    column->addLayout(feedbackRow(m_saveNoteButton, m_noteSavedLabel));
    connect(m_saveNoteButton, &QPushButton::clicked, this, &ManageFieldsView::saveNote);

    connect(m_model, &ManageFieldsModel::changed, this, &ManageFieldsView::render);
    // The first render hides both feedback labels, since the model's flags start false.
    render();
}

void ManageFieldsView::copyIdent()
{
    // Does nothing when there is no identifier, so a direct call works the same as the missing
    // button.
    if (!m_model->showsIdent())
        return;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_model->copyText(), QClipboard::Clipboard);
    // Plays the copy sound and shows the feedback until the model's timer clears it.
    m_model->markCopied();
}

void ManageFieldsView::saveNote()
{
    // The task ends by itself; the model drops the reply if the panel has gone.
    QCoro::Task<> task = m_model->saveNote();
    Q_UNUSED(task)
}

void ManageFieldsView::render()
{
    // Null when there is no identifier row.
    if (m_copiedLabel)
        m_copiedLabel->setVisible(m_model->copied());
    m_noteSavedLabel->setVisible(m_model->noteSaved());
}

} // namespace veltrane
