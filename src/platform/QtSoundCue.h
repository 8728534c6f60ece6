#pragma once

#include "platform/SoundCue.h"

#include <QObject>
#include <QPointer>

class QMediaPlayer;
class QAudioOutput;

namespace veltrane {

// Plays ":/sounds/<name>.mp3" from the application's resources through Qt Multimedia.
// The player is created on first use so that an application that never plays a sound
// never loads the multimedia back end.
class QtSoundCue final : public QObject, public SoundCue
{
    Q_OBJECT
public:
    explicit QtSoundCue(QObject *parent = nullptr);
    ~QtSoundCue() override;

    void play(const QString &name) override;

    static QString resourcePath(const QString &name);

private:
    bool ensurePlayer();

    QPointer<QMediaPlayer> m_player;
    QPointer<QAudioOutput> m_output;
    bool m_unavailable = false;
};

} // namespace veltrane
