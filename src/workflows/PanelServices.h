#pragma once

namespace veltrane {

class Announcer;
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
};

} // namespace veltrane
