/*
 * Runs each feedback timer as a Qt single-shot timer tied to the context object.
 */
#include "workflows/shared/FeedbackTimers.h"

#include <QTimer>

namespace veltrane {

void QtFeedbackTimers::start(std::chrono::milliseconds delay, QObject *context,
                             std::function<void()> done)
{
    QTimer::singleShot(delay, context, std::move(done));
}

} // namespace veltrane
