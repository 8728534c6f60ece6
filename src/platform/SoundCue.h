#pragma once

#include <QString>

namespace veltrane {

// Plays one of the application's short sounds by name ("Son_Connexion", …).
// A name without a sound, or a machine without an audio device, plays nothing.
class SoundCue
{
public:
    virtual ~SoundCue() = default;
    virtual void play(const QString &name) = 0;
};

} // namespace veltrane
