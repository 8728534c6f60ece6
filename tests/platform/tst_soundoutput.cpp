#include "MonitorRecorder.h"
#include "PrivateSoundServer.h"

#include "platform/QtSoundCue.h"

#include <QMediaPlayer>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

// Plays every cue through QtSoundCue into a private PulseAudio server and records what reaches
// its sink: a desktop that lacks a decoder or an output plugin hears nothing, and so does this
// test. It runs where a user's desktop does, on the sound server, not on a fake.
class TestSoundOutput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyCueIsHeard_data();
    void everyCueIsHeard();
    void cleanupTestCase();

private:
    PrivateSoundServer m_server;
};

// The cues are made between -12 and -3 dB; a decoded cue is far above these, and silence or
// dither far below.
constexpr double audiblePeak = 0.05;
constexpr double audibleRms = 0.01;

void TestSoundOutput::initTestCase()
{
    QString error;
    if (!m_server.start(&error))
        QSKIP(qPrintable(QStringLiteral("no sound server can start here: %1").arg(error)));
    m_server.useInThisProcess();
}

void TestSoundOutput::everyCueIsHeard_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"Son_Validation", "Son_Erreur", "Son_Copier", "Son_Connexion", "Son_MiseAJour"})
        QTest::addRow("%s", name) << QString::fromLatin1(name);
}

void TestSoundOutput::everyCueIsHeard()
{
    QFETCH(QString, name);
    MonitorRecorder recorder;
    QString error;
    QVERIFY2(recorder.start(m_server.clientEnvironment(), m_server.monitorSource(), &error),
             qPrintable(error));
    // The monitor delivers the idle sink's silence too: once some has arrived, the recording
    // runs and a cue played now is caught from its first sample.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.recordedMs() >= 40, 5000);
    QVERIFY2(recorder.peak() < audiblePeak, qPrintable(recorder.describe()));

    QtSoundCue cue;
    cue.play(name);
    const auto *player = cue.findChild<QMediaPlayer *>();
    QVERIFY2(player, "the cue found no audio output on the sound server");
    const auto finished = [player] {
        return player->mediaStatus() == QMediaPlayer::EndOfMedia ||
               player->error() != QMediaPlayer::NoError;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(finished(), "the cue did not finish playing within 15 s", 15000);
    QVERIFY2(player->error() == QMediaPlayer::NoError, qPrintable(player->errorString()));
    // What is heard lags the player's end by the server's latency.
    const auto heard = [&recorder] {
        return recorder.peak() >= audiblePeak && recorder.loudestRms() >= audibleRms;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(heard(),
                              qPrintable(QStringLiteral("silence: ") + recorder.describe()), 5000);
    qInfo().noquote() << name << recorder.describe();
}

void TestSoundOutput::cleanupTestCase()
{
    m_server.stop();
}

QTEST_MAIN(TestSoundOutput)
#include "tst_soundoutput.moc"
