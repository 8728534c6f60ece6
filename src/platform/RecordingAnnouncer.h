#pragma once

#include "platform/Announcer.h"

#include <QList>

namespace veltrane {

// Stands in for the screen reader in tests: remembers every announcement and its priority.
class RecordingAnnouncer final : public Announcer
{
public:
    struct Announcement
    {
        QString text;
        int priority = 0;
        bool operator==(const Announcement &) const = default;
    };

    void announce(const QString &text, int priority) override
    {
        m_announced.append({text, priority});
    }
    const QList<Announcement> &announced() const { return m_announced; }
    void clear() { m_announced.clear(); }

private:
    QList<Announcement> m_announced;
};

} // namespace veltrane
