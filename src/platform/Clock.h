#pragma once

#include <QDateTime>

#include <chrono>
#include <optional>

namespace veltrane {

// The rule of the menu's periodic checks: due when nothing happened yet or when the last time
// lies strictly more than `interval` before `now`.
inline bool dueAfter(const std::optional<QDateTime> &last, const QDateTime &now,
                     std::chrono::milliseconds interval)
{
    return !last || last->msecsTo(now) > interval.count();
}

// The current time, behind a seam so that interval rules can be tested to the millisecond.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
};

// A clock that only moves when told to.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(QDateTime start = QDateTime::currentDateTimeUtc())
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override { return m_now; }
    void set(const QDateTime &when) { m_now = when; }
    void advance(qint64 milliseconds) { m_now = m_now.addMSecs(milliseconds); }

private:
    QDateTime m_now;
};

} // namespace veltrane
