#pragma once

#include <QDateTime>

#include <optional>

namespace veltrane {

// Opening the menu looks for an update again when no check has started yet or the last one
// started more than an hour ago. Exactly an hour is not "more".
inline bool updateCheckDue(const std::optional<QDateTime> &lastUpdateCheckAt, const QDateTime &now)
{
    constexpr qint64 intervalMs = 3600 * 1000;
    return !lastUpdateCheckAt || lastUpdateCheckAt->msecsTo(now) > intervalMs;
}

} // namespace veltrane
