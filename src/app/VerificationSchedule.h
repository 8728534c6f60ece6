#pragma once

#include <QDateTime>

#include <optional>

namespace veltrane {

// A stored session is checked again when the menu opens if it was never checked or if the
// last reply is more than five minutes old. Exactly five minutes is not "more".
inline bool verificationDue(const std::optional<QDateTime> &lastVerifiedAt, const QDateTime &now)
{
    constexpr qint64 intervalMs = 300 * 1000;
    return !lastVerifiedAt || lastVerifiedAt->msecsTo(now) > intervalMs;
}

} // namespace veltrane
