#pragma once

#include "app/StatusMenuModel.h"

#include <QObject>

namespace veltrane {

// Where the status menu is shown: the system tray, or a small window where there is none.
// A front only renders the model and reports what the user does with it.
class StatusFront : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void render(const StatusMenuModel &model) = 0;
    // Shows the user where the running application is (a later launch looked for it).
    virtual void presentRunning() = 0;

signals:
    void aboutToOpen();
    void chosen(veltrane::MenuEntry::Role role);
};

} // namespace veltrane
