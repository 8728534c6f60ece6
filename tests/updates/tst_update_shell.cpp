/*
 * Runs AppDelegate with a real VeltraService and an UpdaterRig against a StandinProcess, and
 * counts the Updater's checkStarted and checkEnded signals to see when the shell asks for updates.
 * Shell fills the delegate's services from the rig's fakes, and its sign-in and quit hooks do
 * nothing. The first test expects one offer after launch. The second moves the rig's manual clock
 * to test the hourly rule at menu openings.
 */
#include "UpdaterRig.h"

#include "app/AppDelegate.h"
#include "platform/RecordingAnnouncer.h"
#include "service/VeltraService.h"
#include "updates/UpdateAlerts.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

// Where the shell starts update checks: once after the start-up sequence, then at menu
// openings under the hourly rule.
class TestUpdateShell : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void launchOffersANewerVersionAfterStartUp();
    void menuOpeningsFollowTheHourlyRule();

private:
    struct Shell
    {
        // Members are built in declaration order, so rig.updater already exists when the delegate
        // receives it.
        Shell(const QUrl &service)
            : rig(service), veltra(service, service, service)
        {
            veltra.setTransferTimeout(std::chrono::seconds(10));
            AppDelegate::Services s;
            s.service = &veltra;
            s.sound = &rig.sound;
            s.announcer = &announcer;
            s.opener = &rig.opener;
            s.clock = &rig.clock;
            s.updater = rig.updater.get();
            s.showSignIn = [](std::function<void()>) {};
            s.quit = [] {};
            s.version = QStringLiteral("1.0.0");
            delegate = std::make_unique<AppDelegate>(std::move(s));
        }
        UpdaterRig rig;
        VeltraService veltra;
        RecordingAnnouncer announcer;
        std::unique_ptr<AppDelegate> delegate;
    };

    QTemporaryDir m_config;
};

void TestUpdateShell::initTestCase()
{
    // Runs before any Shell exists, so that paths and configuration go to test locations and a
    // throw-away folder.
    QStandardPaths::setTestModeEnabled(true);
    qputenv("VELTRANE_CONFIG_DIR", m_config.path().toUtf8());
}

void TestUpdateShell::launchOffersANewerVersionAfterStartUp()
{
    StandinProcess standin;
    QString error;
    QVERIFY2(standin.start({}, &error), qPrintable(error));
    Shell shell(standin.url());
    QSignalSpy started(shell.rig.updater.get(), &Updater::checkStarted);
    QSignalSpy ended(shell.rig.updater.get(), &Updater::checkEnded);

    // Answering Later dismisses the offer, which is why quits must stay 0.
    shell.rig.alerts.setNextAnswer(UpdateAlerts::Later);
    shell.delegate->applicationDidFinishLaunching(nullptr);
    // The check starts only after applicationDidFinishLaunching has returned, so nothing has
    // started yet at this point.
    QCOMPARE(started.size(), 0); // runs once the start-up sequence has returned
    QVERIFY(ended.wait(30000));

    QCOMPARE(started.size(), 1);
    QCOMPARE(shell.rig.alerts.alerts().size(), 1);
    QCOMPARE(shell.rig.alerts.alerts().first().text,
             QStringLiteral("VT Redezoduv Safari 99.0.0 est disponible.\n\nCorrections et "
                            "améliorations de la fenêtre d'import."));
    QCOMPARE(shell.rig.sound.played(), QStringList{"Son_MiseAJour"});
    QCOMPARE(shell.rig.quits, 0);
}

void TestUpdateShell::menuOpeningsFollowTheHourlyRule()
{
    StandinProcess standin;
    QString error;
    QVERIFY2(standin.start({"--no-update"}, &error), qPrintable(error));
    Shell shell(standin.url());
    QSignalSpy started(shell.rig.updater.get(), &Updater::checkStarted);
    QSignalSpy ended(shell.rig.updater.get(), &Updater::checkEnded);
    const QDateTime launch = shell.rig.clock.now();

    shell.delegate->applicationDidFinishLaunching(nullptr);
    QVERIFY(ended.wait(30000));
    QCOMPARE(started.size(), 1);

    // Ten minutes in, and then exactly one hour after launch: neither is strictly more than an
    // hour since the launch check, so started stays at 1.
    shell.rig.clock.advance(10 * 60 * 1000);
    shell.delegate->menuWillOpen();
    shell.rig.clock.set(launch.addSecs(3600));
    shell.delegate->menuWillOpen();
    QCOMPARE(started.size(), 1);

    // One more millisecond passes the hour, so this menu opening starts the second check.
    shell.rig.clock.advance(1);
    shell.delegate->menuWillOpen();
    QCOMPARE(started.size(), 2);
    QVERIFY(ended.wait(30000));
    // Two checks mean exactly two manifest requests: the openings within the hour sent none.
    QCOMPARE(standin.requestCount(QStringLiteral("GET /Extentions/Redezoduv.json")), 2);
}

QTEST_MAIN(TestUpdateShell)
#include "tst_update_shell.moc"
