#pragma once

#include <QString>

#include <optional>

namespace veltrane {

class AccountStore;

// What the status menu shows is computed from these four read-outs of the preferences store.
struct LoginSnapshot
{
    bool loggedIn = false;
    std::optional<QString> userName;
    std::optional<qint64> nbReferences;
    std::optional<qint64> nbDovadagraphies;

    static LoginSnapshot from(const AccountStore &account);
};

} // namespace veltrane
