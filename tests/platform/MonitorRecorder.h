#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace veltrane::test {

// Records a PulseAudio source with parec as 16-bit mono PCM, from start() until the object
// ends, and measures what it heard.
class MonitorRecorder
{
public:
    static constexpr int sampleRate = 44100;

    MonitorRecorder() = default;
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    bool start(const QProcessEnvironment &clientEnvironment, const QString &source, QString *error);

    // Milliseconds of sound received so far, silence included.
    int recordedMs();
    // Largest sample, 0 to 1 of full scale.
    double peak();
    // Root mean square of the loudest 20 ms, 0 to 1 of full scale.
    double loudestRms();
    QString describe();

private:
    const QByteArray &pcm();

    QProcess m_process;
    QByteArray m_pcm;
};

} // namespace veltrane::test
