#pragma once

#include "app/StatusMenuModel.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

namespace veltrane {

// Fills a QMenu with one action per model entry and keeps the actions in step with the model.
class MenuRenderer : public QObject
{
    Q_OBJECT
public:
    MenuRenderer(QMenu *menu, QObject *parent = nullptr);

    void render(const StatusMenuModel &model);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void chosen(veltrane::MenuEntry::Role role);

private:
    QPointer<QMenu> m_menu;
    QList<QAction *> m_actions;
};

} // namespace veltrane
