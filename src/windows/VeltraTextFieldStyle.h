#pragma once

#include <QString>

class QLineEdit;

namespace veltrane {

// The look of every one-line text field of the panels: its own inner margin, the input font,
// the field background and a thin rounded border that takes the accent colour while the
// field has the focus. The panel tells it whether the field is focused.
class VeltraTextFieldStyle
{
public:
    explicit VeltraTextFieldStyle(bool isFocused = false) : m_isFocused(isFocused) {}

    bool isFocused() const { return m_isFocused; }
    QString styleSheet() const;
    void applyTo(QLineEdit *field) const;

private:
    bool m_isFocused;
};

} // namespace veltrane
