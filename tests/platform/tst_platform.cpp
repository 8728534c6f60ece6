#include "platform/QtAnnouncer.h"
#include "platform/QtSoundCue.h"

#include <QAccessible>
#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTest>

using namespace veltrane;

class TestPlatform : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everySoundIsAShortMp3_data();
    void everySoundIsAShortMp3();
    void playingIsSilentWithoutDeviceOrSound();
    void announcementReachesAssistiveTechnologies();

private:
    QTemporaryDir m_noSoundServer;
};

void TestPlatform::initTestCase()
{
    // A machine without a sound server, even on a developer's desktop: no cue reaches their
    // speakers, and libpulse starts no server of its own for the test.
    QVERIFY(m_noSoundServer.isValid());
    QFile config(m_noSoundServer.filePath(QStringLiteral("client.conf")));
    QVERIFY(config.open(QIODevice::WriteOnly) && config.write("autospawn = no\n") > 0);
    config.close();
    qputenv("PULSE_CLIENTCONFIG", config.fileName().toLocal8Bit());
    qputenv("PULSE_COOKIE", m_noSoundServer.filePath(QStringLiteral("cookie")).toLocal8Bit());
    qputenv("PULSE_SERVER",
            ("unix:" + m_noSoundServer.filePath(QStringLiteral("nothing-here"))).toLocal8Bit());
}

void TestPlatform::everySoundIsAShortMp3_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"Son_Validation", "Son_Erreur", "Son_Copier", "Son_Connexion", "Son_MiseAJour"})
        QTest::addRow("%s", name) << QString::fromLatin1(name);
}

void TestPlatform::everySoundIsAShortMp3()
{
    QFETCH(QString, name);
    QFile file(QtSoundCue::resourcePath(name));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.size() > 200);
    QVERIFY(bytes.size() < 16 * 1024);
    // An ID3 tag or an MPEG audio frame header.
    const bool mp3 =
        bytes.startsWith("ID3") || (uchar(bytes[0]) == 0xFF && (uchar(bytes[1]) & 0xE0) == 0xE0);
    QVERIFY(mp3);
}

void TestPlatform::playingIsSilentWithoutDeviceOrSound()
{
    QtSoundCue cue;
    cue.play(QStringLiteral("Son_Inexistant"));
    cue.play(QStringLiteral("Son_Connexion"));
    cue.play(QStringLiteral("Son_Connexion"));
    // Without a device the back end is never asked for a player, which can stall there.
    QVERIFY(!cue.findChild<QMediaPlayer *>());
    QTest::qWait(0); // lets a back end that queued work run it: nothing may crash
}

void TestPlatform::announcementReachesAssistiveTechnologies()
{
    // The offscreen platform has no accessibility bridge to receive the alert itself; what a
    // screen reader reads when it arrives is the region's accessible interface.
    QtAnnouncer announcer;
    announcer.announce(QStringLiteral("Camille Martin connecté à VT Redezoduv Safari"),
                       Announcer::HighPriority);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(announcer.region());
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::AlertMessage);
    QCOMPARE(iface->text(QAccessible::Name),
             QStringLiteral("Camille Martin connecté à VT Redezoduv Safari"));
    QVERIFY(iface->parent());
    QCOMPARE(iface->parent()->role(), QAccessible::Application);

    announcer.announce(QStringLiteral("VT Redezoduv Safari connecté"), Announcer::HighPriority);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("VT Redezoduv Safari connecté"));
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
