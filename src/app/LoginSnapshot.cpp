#include "app/LoginSnapshot.h"

#include "service/VeltraService.h"

namespace veltrane {

LoginSnapshot LoginSnapshot::fromPreferences()
{
    return {VeltraService::isLoggedIn(), VeltraService::cachedUserName(),
            VeltraService::cachedNbReferences(), VeltraService::cachedNbDovadagraphies()};
}

} // namespace veltrane
