#pragma once

#include "platform/ProcessStarter.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace veltrane {

// Stands in for starting programs in tests: remembers every attempt, and starts only the
// programs it was told exist. Attempts may come from a worker thread.
class RecordingProcessStarter final : public ProcessStarter
{
public:
    struct Call
    {
        QString program;
        QStringList arguments;
        bool started = false;
        bool operator==(const Call &) const = default;
    };

    explicit RecordingProcessStarter(QSet<QString> existing = {}) : m_existing(std::move(existing))
    {
    }

    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        QMutexLocker lock(&m_mutex);
        const bool started = m_existing.contains(program);
        m_calls.append({program, arguments, started});
        return started;
    }

    QList<Call> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    QList<Call> started() const
    {
        QList<Call> out;
        for (const Call &c : calls())
            if (c.started)
                out.append(c);
        return out;
    }

private:
    mutable QMutex m_mutex;
    QSet<QString> m_existing;
    QList<Call> m_calls;
};

} // namespace veltrane
