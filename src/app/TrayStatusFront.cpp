#include "app/TrayStatusFront.h"

#include "app/MenuRenderer.h"
#include "app/StatusIcons.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace veltrane {

TrayStatusFront::TrayStatusFront(QObject *parent)
    : StatusFront(parent), m_menu(std::make_unique<QMenu>())
{
    m_renderer = new MenuRenderer(m_menu.get(), this);
    connect(m_renderer, &MenuRenderer::chosen, this, &StatusFront::chosen);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusFront::aboutToOpen);

    m_tray = new QSystemTrayIcon(this);
    m_tray->setContextMenu(m_menu.get());
    // A left click opens the same menu: the status item has nothing else to offer.
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger && !m_menu->isVisible())
                    m_menu->popup(QCursor::pos());
            });
}

TrayStatusFront::~TrayStatusFront() = default;

QMenu *TrayStatusFront::menu() const
{
    return m_menu.get();
}

void TrayStatusFront::render(const StatusMenuModel &model)
{
    m_renderer->render(model);
    if (m_iconName != model.icon().iconName) {
        m_iconName = model.icon().iconName;
        m_tray->setIcon(statusIcon(m_iconName));
    }
    m_tray->setToolTip(model.icon().toolTip);
    m_tray->show();
}

} // namespace veltrane
