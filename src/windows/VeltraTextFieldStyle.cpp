#include "windows/VeltraTextFieldStyle.h"

#include "windows/Theme.h"

#include <QLineEdit>

namespace veltrane {

QString VeltraTextFieldStyle::styleSheet() const
{
    // The focused border is one pixel wider; the padding shrinks by as much so that the text
    // does not move when the focus arrives.
    const int border = m_isFocused ? 2 : 1;
    const int vertical = 9 - border;
    const int horizontal = 12 - border;
    const QColor borderColor = m_isFocused ? Theme::Field::borderFocused() : Theme::Field::border();
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: %3px solid %4;"
                          " border-radius: %5px; padding: %6px %7px;"
                          " selection-background-color: %8; selection-color: %9; }")
        .arg(Theme::Field::background().name(), Theme::Color::text().name())
        .arg(border)
        .arg(borderColor.name())
        .arg(Theme::Spacing::cornerRadius)
        .arg(vertical)
        .arg(horizontal)
        .arg(Theme::Color::accent().name(), Theme::Color::onAccent().name());
}

void VeltraTextFieldStyle::applyTo(QLineEdit *field) const
{
    field->setFont(Theme::Font::input());
    field->setProperty("veltraFocused", m_isFocused);
    field->setStyleSheet(styleSheet());
}

} // namespace veltrane
