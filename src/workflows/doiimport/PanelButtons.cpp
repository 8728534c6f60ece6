/*
 * Makes the buttons of the DOI panels. Each button runs one action on a click and, when given a
 * key sequence, on a shortcut owned by the panel. buttonRow lines the buttons up on the right.
 */
#include "workflows/doiimport/PanelButtons.h"

#include "windows/Theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>

namespace veltrane {

QPushButton *panelButton(const QString &text, QWidget *panel, const QKeySequence &shortcut,
                         std::function<void()> action)
{
    auto *button = new QPushButton(text);
    button->setMinimumHeight(Theme::Spacing::buttonHeight);
    // The clicked connection takes its own copy of the action before the shortcut's lambda moves
    // it away.
    QObject::connect(button, &QPushButton::clicked, panel, action);
    if (!shortcut.isEmpty()) {
        auto *keys = new QShortcut(shortcut, panel);
        // The shortcut answers only while the focus is on the panel or one of its children.
        keys->setContext(Qt::WidgetWithChildrenShortcut);
        // A disabled button does not answer its shortcut either.
        QObject::connect(keys, &QShortcut::activated, button, [button, action = std::move(action)] {
            if (button->isEnabled() && button->isVisible())
                action();
        });
    }
    return button;
}

QPushButton *prominentButton(const QString &text, QWidget *panel, std::function<void()> action)
{
    QPushButton *button =
        panelButton(text, panel, QKeySequence(Qt::CTRL | Qt::Key_Return), std::move(action));
    Theme::markProminent(button);
    return button;
}

QPushButton *cancelButton(const QString &text, QWidget *panel, std::function<void()> action)
{
    return panelButton(text, panel, QKeySequence(Qt::CTRL | Qt::Key_Escape), std::move(action));
}

QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(Theme::Spacing::labelGap * 2);
    // The stretch comes first, so the buttons sit at the right end in the order given.
    row->addStretch(1);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

} // namespace veltrane
