#pragma once

#include "updates/AlertPresenter.h"

#include <QList>

#include <utility>

namespace veltrane {

// Stands in for the message boxes in tests: records each alert and answers it at once with
// the button chosen in advance for the next alert, or else the first (the default).
class RecordingAlertPresenter final : public AlertPresenter
{
public:
    void present(const Alert &alert, std::function<void(int)> answered) override
    {
        m_alerts.append(alert);
        const int answer = std::exchange(m_nextAnswer, 0);
        if (answered)
            answered(answer);
    }
    void setNextAnswer(int buttonIndex) { m_nextAnswer = buttonIndex; }
    const QList<Alert> &alerts() const { return m_alerts; }

private:
    QList<Alert> m_alerts;
    int m_nextAnswer = 0;
};

} // namespace veltrane
