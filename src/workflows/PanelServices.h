#pragma once

#include <QString>

namespace veltrane {

class Announcer;
class FeedbackTimers;
class SoundCue;
class VeltraService;

// What a panel talks to besides its window: the service client, the sound cues and the spoken
// announcements. The place that opens panels hands in the application's own; tests hand in the
// stand-in's client and recording fakes.
struct PanelServices
{
    VeltraService *service = nullptr;
    SoundCue *sound = nullptr;
    Announcer *announcer = nullptr;
    // The timers of the short feedback texts; none means real timers.
    FeedbackTimers *timers = nullptr;

    // The client given, or the application's own.
    VeltraService &serviceOrShared() const;
    // Plays the cue where there is a sound output.
    void play(const QString &cue) const;
    FeedbackTimers &feedbackTimers() const;
};

} // namespace veltrane
