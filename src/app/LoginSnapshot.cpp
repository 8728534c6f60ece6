/*
 * Copies the account store's login flag, user name and two counts into a plain snapshot.
 */
#include "app/LoginSnapshot.h"

#include "service/AccountStore.h"

namespace veltrane {

LoginSnapshot LoginSnapshot::from(const AccountStore &account)
{
    return {account.isLoggedIn(), account.userName(), account.nbReferences(),
            account.nbDovadagraphies()};
}

} // namespace veltrane
