#pragma once

#include <QString>

class QWidget;

namespace veltrane {

// Renders the widget (laid out at its current size, or at its preferred size when it was
// never shown) into a PNG file at twice the pixel density, creating the folder if needed.
// Returns false, with a warning in the log, when the file cannot be written.
bool renderToPng(QWidget *widget, const QString &path);

} // namespace veltrane
