#pragma once

#include <QObject>

namespace veltrane {

// The process-wide login-state notification. Observers connect to the signal; post() delivers
// it through the event loop, never inside the caller's own stack.
class LoginStateNotifier : public QObject
{
    Q_OBJECT

public:
    static LoginStateNotifier &instance();
    void post();

signals:
    void VeltraLoginStateChanged();

private:
    LoginStateNotifier() = default;
};

} // namespace veltrane
