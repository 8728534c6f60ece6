#pragma once

#include "app/StatusFront.h"

#include <QPointer>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace veltrane {

class MenuRenderer;

// The status item in the desktop's system tray, with the status menu as its menu.
class TrayStatusFront final : public StatusFront
{
    Q_OBJECT
public:
    explicit TrayStatusFront(QObject *parent = nullptr);
    ~TrayStatusFront() override;

    void render(const StatusMenuModel &model) override;
    void presentRunning() override;
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    QMenu *menu() const;

private:
    std::unique_ptr<QMenu> m_menu;
    MenuRenderer *m_renderer = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QString m_iconName;
};

} // namespace veltrane
