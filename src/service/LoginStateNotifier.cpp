/*
 * One notifier per process, made on first use and never deleted. post() queues the signal through
 * the notifier's event loop.
 */
#include "service/LoginStateNotifier.h"

#include <QMetaObject>

namespace veltrane {

LoginStateNotifier &LoginStateNotifier::instance()
{
    static auto *notifier = new LoginStateNotifier;
    return *notifier;
}

void LoginStateNotifier::post()
{
    QMetaObject::invokeMethod(
        this, [this] { emit VeltraLoginStateChanged(); }, Qt::QueuedConnection);
}

} // namespace veltrane
