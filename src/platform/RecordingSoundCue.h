#pragma once

#include "platform/SoundCue.h"

#include <QStringList>

namespace veltrane {

// Stands in for the sound device in tests: remembers which sounds were asked for.
class RecordingSoundCue final : public SoundCue
{
public:
    void play(const QString &name) override { m_played.append(name); }
    const QStringList &played() const { return m_played; }
    void clear() { m_played.clear(); }

private:
    QStringList m_played;
};

} // namespace veltrane
