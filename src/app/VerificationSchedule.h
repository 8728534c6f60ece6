#pragma once

#include "platform/Clock.h"

namespace veltrane {

// A stored session is checked again when the menu opens if it was never checked or if the
// last reply is more than five minutes old. Exactly five minutes is not "more".
inline bool verificationDue(const std::optional<QDateTime> &lastVerifiedAt, const QDateTime &now)
{
    return dueAfter(lastVerifiedAt, now, std::chrono::minutes(5));
}

} // namespace veltrane
