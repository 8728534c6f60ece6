#pragma once

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <tuple>
#include <vector>

namespace veltrane {

// Starts the one-shot timers that take a feedback text ("✓ Copié") away again. Panels use
// the real one; tests hand in ManualFeedbackTimers and move its time by hand.
class FeedbackTimers
{
public:
    virtual ~FeedbackTimers() = default;
    // Calls `done` once `delay` has passed, unless `context` has been destroyed by then.
    virtual void start(std::chrono::milliseconds delay, QObject *context,
                       std::function<void()> done) = 0;
};

class QtFeedbackTimers final : public FeedbackTimers
{
public:
    static QtFeedbackTimers &instance()
    {
        static QtFeedbackTimers timers;
        return timers;
    }
    void start(std::chrono::milliseconds delay, QObject *context,
               std::function<void()> done) override;
};

// Timers whose time only moves when told to; due timers fire in the order they fall due.
class ManualFeedbackTimers final : public FeedbackTimers
{
public:
    void start(std::chrono::milliseconds delay, QObject *context,
               std::function<void()> done) override
    {
        m_pending.push_back({m_now + delay, m_sequence++, context, std::move(done)});
    }

    void advance(std::chrono::milliseconds by)
    {
        m_now += by;
        for (;;) {
            auto next = std::min_element(m_pending.begin(), m_pending.end(),
                                         [](const Pending &a, const Pending &b) {
                                             return std::tie(a.due, a.sequence) <
                                                    std::tie(b.due, b.sequence);
                                         });
            if (next == m_pending.end() || next->due > m_now)
                return;
            Pending fired = std::move(*next);
            m_pending.erase(next);
            if (fired.context)
                fired.done();
        }
    }

    std::size_t pendingCount() const { return m_pending.size(); }

private:
    struct Pending
    {
        std::chrono::milliseconds due;
        quint64 sequence;
        QPointer<QObject> context;
        std::function<void()> done;
    };

    std::chrono::milliseconds m_now{0};
    quint64 m_sequence = 0;
    std::vector<Pending> m_pending;
};

} // namespace veltrane
