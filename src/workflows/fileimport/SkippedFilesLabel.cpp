/*
 * Shows the skipped files as plain error-coloured text, visible only when
 * FileImport::skippedFilesText() returns some text for the list given.
 */
#include "workflows/fileimport/SkippedFilesLabel.h"

#include "windows/Theme.h"
#include "workflows/fileimport/FileImport.h"

namespace veltrane {

SkippedFilesLabel::SkippedFilesLabel(QWidget *parent) : QLabel(parent)
{
    setWordWrap(true);
    setFont(Theme::Font::caption());
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color: %1;").arg(Theme::Color::error().name()));
    hide();
}

void SkippedFilesLabel::showSkipped(const QList<SkippedFile> &skipped)
{
    const QString text = FileImport::skippedFilesText(skipped);
    setText(text);
    setAccessibleName(text);
    setVisible(!text.isEmpty());
}

} // namespace veltrane
