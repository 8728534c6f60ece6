#include "app/TrayStatusFront.h"

#include "app/MenuRenderer.h"
#include "app/StatusIcons.h"
#include "platform/AppIdentity.h"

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

    // An item shown without an icon makes Qt warn and some trays draw an empty slot: it gets
    // the signed-out icon until the first render says otherwise.
    m_iconName = StatusMenuModel::iconFor(false).iconName;
    m_tray = new QSystemTrayIcon(statusIcon(m_iconName), this);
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
    if (!model.icon().iconName.isEmpty() && m_iconName != model.icon().iconName) {
        m_iconName = model.icon().iconName;
        m_tray->setIcon(statusIcon(m_iconName));
    }
    m_tray->setToolTip(model.icon().toolTip);
    m_tray->show();
}

void TrayStatusFront::presentRunning()
{
    m_tray->showMessage(AppIdentity::name(),
                        AppIdentity::name() +
                            QStringLiteral(" est déjà ouvert : son menu est dans la zone de "
                                           "notification."),
                        statusIcon(m_iconName));
}

} // namespace veltrane
