#include "app/MenuRenderer.h"

#include <QAction>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>

namespace veltrane {

MenuRenderer::MenuRenderer(QMenu *menu, QObject *parent) : QObject(parent), m_menu(menu)
{
    // The counts line explains itself in a tooltip, which a QMenu shows only when asked to;
    // separators stay where the model puts them even around hidden lines.
    m_menu->setToolTipsVisible(true);
    m_menu->setSeparatorsCollapsible(false);
    // An open QMenu takes the keyboard and never looks at its actions' shortcuts, so the key
    // shown beside "Quitter" would do nothing there; the menu's keys are matched here.
    m_menu->installEventFilter(this);
}

bool MenuRenderer::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: while the menu is being destroyed it is no longer a QMenu.
    if (event->type() != QEvent::KeyPress || watched != m_menu)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const QKeySequence pressed(key->keyCombination());
    for (QAction *action : std::as_const(m_actions)) {
        if (action->isVisible() && action->isEnabled() && !action->shortcut().isEmpty() &&
            action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
            m_menu->close();
            action->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MenuRenderer::render(const StatusMenuModel &model)
{
    if (!m_menu)
        return;
    const QList<MenuEntry> &entries = model.entries();
    if (m_actions.size() != entries.size()) {
        m_menu->clear();
        m_actions.clear();
        for (const MenuEntry &e : entries) {
            QAction *action =
                e.isSeparator() ? m_menu->addSeparator() : m_menu->addAction(QString());
            if (!e.isSeparator()) {
                const MenuEntry::Role role = e.role;
                connect(action, &QAction::triggered, this, [this, role] { emit chosen(role); });
            }
            m_actions.append(action);
        }
    }
    const bool connected = model.icon().iconName.endsWith(QLatin1String(".fill"));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const MenuEntry &e = entries[i];
        QAction *action = m_actions[i];
        action->setVisible(!e.hidden);
        if (e.isSeparator())
            continue;
        action->setText(e.title);
        action->setEnabled(e.enabled);
        // Only lines that have something to add carry a tooltip; the menu would otherwise
        // repeat every title under the pointer.
        action->setToolTip(e.toolTip);
        action->setShortcut(QKeySequence(e.keySequence));
        if (e.role == MenuEntry::Role::Status) {
            QFont font = action->font();
            font.setBold(connected);
            action->setFont(font);
        }
    }
}

} // namespace veltrane
