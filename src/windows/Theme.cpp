/*
 * Defines the panels' fixed light palette, their font scale and their shared style sheet. The
 * colour and font functions build fresh values on each call. panelStyleSheet fills its template
 * from them and from the Spacing constants. applyPanelLook installs that sheet on a panel together
 * with a matching palette, and markProminent flags a button with the property that the sheet's
 * prominent rules match.
 */
#include "windows/Theme.h"

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace veltrane::Theme {

namespace Color {
QColor success()
{
    return QColor(0x18, 0x79, 0x4E);
}
QColor duplicate()
{
    return QColor(0x8F, 0x55, 0x00);
}
QColor error()
{
    return QColor(0xB3, 0x26, 0x1E);
}
QColor secondary()
{
    return QColor(0x59, 0x60, 0x70);
}
QColor text()
{
    return QColor(0x1B, 0x1F, 0x27);
}
QColor panelBackground()
{
    return QColor(0xF6, 0xF7, 0xF9);
}
QColor accent()
{
    return QColor(0x21, 0x50, 0xC8);
}
QColor accentHovered()
{
    return QColor(0x1B, 0x44, 0xAD);
}
QColor accentPressed()
{
    return QColor(0x16, 0x38, 0x8F);
}
QColor onAccent()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
QColor disabledBackground()
{
    return QColor(0xE3, 0xE6, 0xEC);
}
QColor disabledText()
{
    return QColor(0x59, 0x60, 0x70);
}
QColor errorBackground()
{
    return QColor(0xFC, 0xED, 0xEC);
}
} // namespace Color

namespace Field {
QColor background()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
QColor border()
{
    return QColor(0x7D, 0x85, 0x95);
}
QColor borderFocused()
{
    // Follows the accent, so changing accent() also recolours the border of a focused field.
    return Color::accent();
}
} // namespace Field

namespace Font {

namespace {

// Sizes follow the desktop's base font size, never smaller than a comfortable 10 points.
QFont scaled(double factor, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // A font set in pixels reports a point size of -1, so a non-positive size falls back to 10. A
    // 9-point desktop font still gives a base of 10, which makes panelTitle 13 points.
    const double base = std::max(10.0, font.pointSizeF() > 0 ? font.pointSizeF() : 10.0);
    font.setPointSizeF(base * factor);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont panelTitle()
{
    return scaled(1.3, QFont::Bold);
}
QFont sectionTitle()
{
    return scaled(1.15, QFont::DemiBold);
}
QFont fieldLabel()
{
    return scaled(0.95, QFont::DemiBold);
}
QFont fieldValue()
{
    return scaled(1.0, QFont::Normal);
}
QFont input()
{
    return scaled(1.05, QFont::Normal);
}
QFont caption()
{
    return scaled(0.9, QFont::Normal);
}

} // namespace Font

QString panelStyleSheet()
{
    // Colours go into the sheet as #rrggbb, so any alpha is dropped.
    const auto css = [](const QColor &c) { return c.name(QColor::HexRgb); };
    // %1 to %4 are the panel background, text, field background and field border; %5 is the radius
    // and %6 the minimum height; %7 to %12 are the accent, disabled text, disabled background,
    // on-accent, hovered accent and pressed accent. Focused rules add one pixel of border and
    // remove one of padding, so the label does not move.
    return QStringLiteral(R"(
QWidget[veltraPanel="true"] { background: %1; }
QLabel { color: %2; background: transparent; }
QPushButton {
  color: %2; background: %3; border: 1px solid %4;
  border-radius: %5px; padding: 7px 16px; min-height: %6px;
}
QPushButton:hover { border-color: %7; }
QPushButton:focus { border: 2px solid %7; padding: 6px 15px; }
QPushButton:disabled { color: %8; background: %9; border-color: %9; }
QPushButton[veltraProminent="true"] {
  color: %10; background: %7; border: 1px solid %7; font-weight: 600;
}
QPushButton[veltraProminent="true"]:hover { background: %11; border-color: %11; }
QPushButton[veltraProminent="true"]:pressed { background: %12; border-color: %12; }
QPushButton[veltraProminent="true"]:focus { border: 2px solid %12; padding: 6px 15px; }
QPushButton[veltraProminent="true"]:disabled { color: %8; background: %9; border-color: %9; }
QPushButton[veltraProminent="true"][veltraBusy="true"]:disabled { background: %7; border-color: %7; }
)")
        .arg(css(Color::panelBackground()), css(Color::text()), css(Field::background()),
             css(Field::border()))
        .arg(Spacing::cornerRadius)
        .arg(Spacing::buttonHeight - 16)
        .arg(css(Color::accent()), css(Color::disabledText()), css(Color::disabledBackground()),
             css(Color::onAccent()), css(Color::accentHovered()), css(Color::accentPressed()));
}

void applyPanelLook(QWidget *panel)
{
    // This property is what the sheet's veltraPanel selector matches.
    panel->setProperty("veltraPanel", true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Color::panelBackground());
    palette.setColor(QPalette::WindowText, Color::text());
    palette.setColor(QPalette::Base, Field::background());
    palette.setColor(QPalette::Text, Color::text());
    palette.setColor(QPalette::PlaceholderText, Color::secondary());
    palette.setColor(QPalette::Highlight, Color::accent());
    palette.setColor(QPalette::HighlightedText, Color::onAccent());
    palette.setColor(QPalette::ButtonText, Color::text());
    panel->setPalette(palette);
    // Auto-fill and the styled-background attribute make a plain QWidget paint its background from
    // the palette and the sheet.
    panel->setAutoFillBackground(true);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(panelStyleSheet());
}

void markProminent(QPushButton *button)
{
    button->setProperty("veltraProminent", true);
    button->setCursor(Qt::PointingHandCursor);
    // Property selectors are only evaluated at polish time, so the style is applied again for the
    // new property to take effect.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

} // namespace veltrane::Theme
