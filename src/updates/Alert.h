#pragma once

#include <QString>
#include <QStringList>

namespace veltrane {

// A modal alert as the shell describes it; an AlertPresenter shows it.
struct Alert
{
    enum class Style { Information, Warning };

    Style style = Style::Information;
    QString title;
    QString text;
    // Button titles in order; the first is the default (Return), the last answers Escape.
    // Empty: the single standard "OK" button.
    QStringList buttons;

    bool operator==(const Alert &) const = default;
};

} // namespace veltrane
