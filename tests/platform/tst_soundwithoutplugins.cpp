#include "PrivateSoundServer.h"

#include "platform/QtSoundCue.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

// A desktop with a sound server but a GStreamer without its plugins (Qt Multimedia does not
// pull them in): the first cue must leave the application running, silent, and say why once.
class TestSoundWithoutPlugins : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cuesAreSilentAndNeverBlock();
    void cleanupTestCase();

private:
    PrivateSoundServer m_server;
    QTemporaryDir m_noPlugins;
};

void TestSoundWithoutPlugins::initTestCase()
{
    QString error;
    // Without a server the cue is silent for another reason, and this case is not reached.
    if (!m_server.start(&error))
        QSKIP(qPrintable(QStringLiteral("no sound server can start here: %1").arg(error)));
    m_server.useInThisProcess();
    QVERIFY(m_noPlugins.isValid());
    qputenv("GST_PLUGIN_SYSTEM_PATH_1_0", m_noPlugins.path().toLocal8Bit());
    qputenv("GST_PLUGIN_PATH_1_0", m_noPlugins.path().toLocal8Bit());
}

void TestSoundWithoutPlugins::cuesAreSilentAndNeverBlock()
{
    QtSoundCue cue;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("sounds are silent")));
    cue.play(QStringLiteral("Son_Connexion"));
    cue.play(QStringLiteral("Son_Validation"));
    QVERIFY(!cue.findChild<QAudioOutput *>());
    QVERIFY(!cue.findChild<QMediaPlayer *>());
}

void TestSoundWithoutPlugins::cleanupTestCase()
{
    m_server.stop();
}

QTEST_MAIN(TestSoundWithoutPlugins)
#include "tst_soundwithoutplugins.moc"
