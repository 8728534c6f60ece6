/*
 * Records a PulseAudio source by running parec, which writes raw signed 16-bit little-endian mono
 * samples at sampleRate to its standard output, and measures that sound. start launches the
 * process. Each measurement first pulls any waiting output into m_pcm through pcm() and then scans
 * the whole buffer, which only grows until the object ends. Levels are fractions of the 32768 full
 * scale.
 */
#include "MonitorRecorder.h"

#include "ChildProcess.h"

#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace veltrane::test {

namespace {

// index counts samples, not bytes, and callers keep it below size / 2. memcpy reads the two bytes
// at 2 * index without needing an aligned address.
int sampleAt(const QByteArray &pcm, qsizetype index)
{
    int16_t sample = 0;
    std::memcpy(&sample, pcm.constData() + index * 2, sizeof sample);
    return sample;
}

} // namespace

MonitorRecorder::~MonitorRecorder()
{
    stopProcess(m_process, 5000);
}

bool MonitorRecorder::start(const QProcessEnvironment &clientEnvironment, const QString &source,
                            QString *error)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (program.isEmpty()) {
        *error = QStringLiteral("parec is not installed (pulseaudio-utils)");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Values from the client environment replace any system ones of the same name, so parec
    // reaches the given server.
    env.insert(clientEnvironment);
    m_process.setProcessEnvironment(env);
    // parec's errors go straight to the test's own stderr, keeping stdout to PCM bytes only.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithParent(m_process);
    // A short fragment so that the samples arrive while the cue plays, not two seconds later.
    m_process.start(program, {QStringLiteral("--device=") + source, QStringLiteral("--raw"),
                              QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                              QStringLiteral("--rate=%1").arg(sampleRate),
                              QStringLiteral("--latency-msec=20")});
    if (!m_process.waitForStarted(5000)) {
        *error = QStringLiteral("parec did not start: ") + m_process.errorString();
        return false;
    }
    return true;
}

const QByteArray &MonitorRecorder::pcm()
{
    // Appends whatever parec has written since the last call, so each measurement covers
    // everything since start.
    m_pcm += m_process.readAllStandardOutput();
    return m_pcm;
}

int MonitorRecorder::recordedMs()
{
    // At two bytes per sample and 44100 samples a second, 88200 bytes give 44100 samples, which is
    // 1000 ms; a trailing odd byte is dropped.
    return int(pcm().size() / 2 * 1000 / sampleRate);
}

double MonitorRecorder::peak()
{
    const QByteArray &samples = pcm();
    int largest = 0;
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        largest = std::max(largest, std::abs(sampleAt(samples, i)));
    // The most negative sample, -32768, gives exactly 1.0; an empty buffer gives 0.
    return largest / 32768.0;
}

double MonitorRecorder::loudestRms()
{
    const QByteArray &samples = pcm();
    const qsizetype count = samples.size() / 2;
    // 44100 / 50 = 882 samples, which is 20 ms.
    const qsizetype window = sampleRate / 50;
    // Whole-number sums: a sliding window of floating-point squares drifts.
    int64_t sum = 0;
    int64_t loudest = 0;
    for (qsizetype i = 0; i < count; ++i) {
        sum += int64_t(sampleAt(samples, i)) * sampleAt(samples, i);
        if (i >= window)
            sum -= int64_t(sampleAt(samples, i - window)) * sampleAt(samples, i - window);
        // Only full windows are compared, so a recording shorter than 20 ms yields 0. A constant
        // amplitude of 16384 gives a sum of 882 × 16384², and sqrt(16384²) / 32768 = 0.5.
        if (i + 1 >= window)
            loudest = std::max(loudest, sum);
    }
    return std::sqrt(double(loudest) / double(window)) / 32768.0;
}

QString MonitorRecorder::describe()
{
    return QStringLiteral("%1 ms recorded, peak %2, loudest 20 ms RMS %3")
        .arg(recordedMs())
        .arg(peak(), 0, 'f', 4)
        .arg(loudestRms(), 0, 'f', 4);
}

} // namespace veltrane::test
