#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QPushButton;
class QWidget;

namespace veltrane {

// The named presentation roles every panel draws with, so that all panels share one look.
// The palette is light and fixed: a panel looks the same whatever desktop theme is active,
// and every text colour keeps at least 4.5:1 against the backgrounds it is drawn on.
namespace Theme {

namespace Color {
QColor success();
QColor duplicate();
QColor error();
QColor secondary();
// Roles beyond the four shared ones: body text, the panel background and the accent of the
// prominent button.
QColor text();
QColor panelBackground();
QColor accent();
QColor accentHovered();
QColor accentPressed();
QColor onAccent();
QColor disabledBackground();
QColor disabledText();
// The soft tint behind an error message.
QColor errorBackground();
} // namespace Color

namespace Font {
QFont panelTitle();
QFont sectionTitle();
QFont fieldLabel();
QFont fieldValue();
QFont input();
QFont caption();
} // namespace Font

namespace Field {
QColor background();
QColor border();
QColor borderFocused();
} // namespace Field

// Spacing in device-independent pixels.
namespace Spacing {
inline constexpr int panelMargin = 24;
inline constexpr int panelColumn = 360;
inline constexpr int block = 16;       // between the blocks of a panel
inline constexpr int labelGap = 6;     // between a label and its field
inline constexpr int cornerRadius = 8; // fields and buttons
inline constexpr int buttonHeight = 38;
} // namespace Spacing

// The style sheet shared by every panel: background, text colours and the two button kinds.
QString panelStyleSheet();
// Gives a panel the shared background, palette and style sheet.
void applyPanelLook(QWidget *panel);
// The panel's main button: filled with the accent colour.
void markProminent(QPushButton *button);

} // namespace Theme

} // namespace veltrane
