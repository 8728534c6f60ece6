/*
 * Resolves a panel's optional services, falling back to the application's shared instances when
 * none was given.
 */
#include "workflows/PanelServices.h"

#include "platform/SoundCue.h"
#include "service/VeltraService.h"
#include "workflows/shared/FeedbackTimers.h"

namespace veltrane {

VeltraService &PanelServices::serviceOrShared() const
{
    return service ? *service : VeltraService::shared();
}

void PanelServices::play(const QString &cue) const
{
    // Without a sound output, the cue is skipped silently.
    if (sound)
        sound->play(cue);
}

FeedbackTimers &PanelServices::feedbackTimers() const
{
    return timers ? *timers : QtFeedbackTimers::instance();
}

} // namespace veltrane
