#pragma once

#include "platform/Clock.h"

namespace veltrane {

// Opening the menu looks for an update again when no check has started yet or the last one
// started more than an hour ago. Exactly an hour is not "more".
inline bool updateCheckDue(const std::optional<QDateTime> &lastUpdateCheckAt, const QDateTime &now)
{
    return dueAfter(lastUpdateCheckAt, now, std::chrono::hours(1));
}

} // namespace veltrane
