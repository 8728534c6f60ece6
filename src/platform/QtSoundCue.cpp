#include "platform/QtSoundCue.h"

#include "platform/PlatformLog.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QUrl>

namespace veltrane {

QtSoundCue::QtSoundCue(QObject *parent) : QObject(parent) {}

QtSoundCue::~QtSoundCue() = default;

QString QtSoundCue::resourcePath(const QString &name)
{
    return QStringLiteral(":/sounds/%1.mp3").arg(name);
}

bool QtSoundCue::ensurePlayer()
{
    if (m_player)
        return true;
    if (m_unavailable)
        return false;
    // Headless machines (CI, a server session) have no output device; asking the back end
    // to open one there can stall, so we stay silent instead.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        qCDebug(lcPlatform) << "no audio output device; sounds are silent";
        m_unavailable = true;
        return false;
    }
    // Qt 6.4's GStreamer back end, where GStreamer lacks its base plugins (Qt Multimedia's
    // package does not pull them in), waits for ever on a pipeline element that does not exist
    // as soon as an output is made: the application would freeze at its first sound. Such a
    // back end decodes no format at all, which it tells without building a pipeline.
    if (QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty()) {
        qCWarning(lcPlatform) << "the multimedia back end decodes no format (are GStreamer's "
                                 "base and good plugins installed?); sounds are silent";
        m_unavailable = true;
        return false;
    }
    m_output = new QAudioOutput(this);
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [](QMediaPlayer::Error, const QString &text) {
                qCDebug(lcPlatform) << "sound not played:" << text;
            });
    return true;
}

void QtSoundCue::play(const QString &name)
{
    const QString path = resourcePath(name);
    if (!QFile::exists(path)) {
        qCDebug(lcPlatform) << "no sound named" << name;
        return;
    }
    if (!ensurePlayer())
        return;
    m_player->stop();
    m_player->setSource(QUrl(QStringLiteral("qrc") + path));
    m_player->play();
}

} // namespace veltrane
