/*
 * Made on first call and never deleted, so every caller gets the same manager.
 */
#include "service/SharedNetwork.h"

#include <QNetworkAccessManager>

namespace veltrane {

QNetworkAccessManager &sharedNetworkAccessManager()
{
    static auto *manager = new QNetworkAccessManager;
    return *manager;
}

} // namespace veltrane
