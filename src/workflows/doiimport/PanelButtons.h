#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace veltrane {

// The buttons of the DOI import panels: Ctrl stands for Command in their shortcuts, which act
// anywhere in the panel. A click and the shortcut run the same action.
QPushButton *panelButton(const QString &text, QWidget *panel, const QKeySequence &shortcut,
                         std::function<void()> action);
// The panel's main button (Ctrl+Return), filled with the accent colour.
QPushButton *prominentButton(const QString &text, QWidget *panel, std::function<void()> action);
// A cancel-like button (Ctrl+Escape).
QPushButton *cancelButton(const QString &text, QWidget *panel, std::function<void()> action);
// The buttons at the end of a panel, pushed to the right.
QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons);

} // namespace veltrane
