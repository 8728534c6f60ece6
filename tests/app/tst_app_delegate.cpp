#include "AppTestSupport.h"
#include "StandinProcess.h"

#include "app/VerificationSchedule.h"
#include "service/AccountStore.h"
#include "service/LoginStateNotifier.h"

#include <veltrane/BuildConfig.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;
using Role = MenuEntry::Role;

class TestAppDelegate : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void connectionCueFollowsLoginTransitions_data();
    void connectionCueFollowsLoginTransitions();
    void announcementNamesTheUser_data();
    void announcementNamesTheUser();
    void refreshOffTheMainThreadIsDeferred();

    void verificationIsDueAfterStrictlyMoreThan300Seconds_data();
    void verificationIsDueAfterStrictlyMoreThan300Seconds();
    void menuOpeningVerifiesAtMostEvery300Seconds();
    void menuOpeningRetriesAfterAFailedVerification();

    void signingOutClearsTheSessionWithoutConfirmation();
    void signingInOpensTheSignInPanel();
    void refreshCountsShowsTheAccountCounts();
    void contactOpensAMailMessage();
    void quitItemEndsTheApplication();

private:
    // Holds the preferences for the whole run; isolatePreferences points the store at it in
    // initTestCase, so it has to outlive every test.
    QTemporaryDir m_config;
    StandinProcess m_standin;
    // Replaced in every init, so service state such as the last verification time never carries
    // from one test into the next.
    std::unique_ptr<VeltraService> m_service;

    std::unique_ptr<VeltraService> freshService() const
    {
        auto service = std::make_unique<VeltraService>(m_standin.url(), m_standin.url(),
                                                       m_standin.url());
        service->setTransferTimeout(std::chrono::seconds(10));
        return service;
    }
};

void TestAppDelegate::initTestCase()
{
    isolatePreferences(m_config);
    QVERIFY(m_standin.start());
}

void TestAppDelegate::init()
{
    // Notifications still queued by the previous test's requests are not this test's.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Cleared before the new service is built, so every test begins signed out unless it stores a
    // session itself.
    clearSession();
    m_service = freshService();
}

void TestAppDelegate::connectionCueFollowsLoginTransitions_data()
{
    // Element 0 is applied before setupStatusItem, each later element before one refreshMenu. The
    // rows expect the setup state never to play the cue and a refresh to play it only when signed
    // in after no signed-in refresh: {true} gives 0, {true, true} gives 1, and {false, true,
    // false, true} gives 2.
    QTest::addColumn<QList<bool>>(
        "states"); // login state at each refresh; the first is the set-up one
    QTest::addColumn<int>("cues");

    QTest::addRow("restored session, then verified") << QList<bool>{true, true} << 1;
    QTest::addRow("restored session, never refreshed again") << QList<bool>{true} << 0;
    QTest::addRow("signed out at launch, then signed in") << QList<bool>{false, true} << 1;
    QTest::addRow("staying signed in plays once") << QList<bool>{false, true, true, true} << 1;
    QTest::addRow("sign out then in again plays again")
        << QList<bool>{false, true, false, true} << 2;
    QTest::addRow("restored, dropped by verification, signed in")
        << QList<bool>{true, false, true} << 1;
    QTest::addRow("never signed in") << QList<bool>{false, false, false} << 0;
}

void TestAppDelegate::connectionCueFollowsLoginTransitions()
{
    QFETCH(QList<bool>, states);
    QFETCH(int, cues);

    DelegateRig rig(m_service.get());
    // Each step first writes the session state, then lets the delegate observe it, then pumps
    // events so a deferred cue can play before the next step.
    for (qsizetype i = 0; i < states.size(); ++i) {
        if (states[i])
            storeSession(u"token"_qs, u"Camille Martin"_qs);
        else
            clearSession();
        if (i == 0)
            rig.delegate->setupStatusItem(nullptr);
        else
            rig.delegate->refreshMenu();
        // The cue is played after the refresh has returned, never inside it.
        QVERIFY(rig.sound.played().size() <= (i == 0 ? 0 : cues));
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    QCOMPARE(rig.sound.played(), QStringList(cues, u"Son_Connexion"_qs));
    QCOMPARE(rig.announcer.announced().size(), cues);
    // Only refreshes set this flag, so a row with setup alone expects false even when the stored
    // session is signed in.
    QCOMPARE(rig.delegate->wasLoggedIn(), states.size() > 1 && states.last());
    QVERIFY(!rig.delegate->isInitialSetup());
}

void TestAppDelegate::announcementNamesTheUser_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<QString>("announcement");
    QTest::addRow("name") << std::optional<QString>(u"Camille Martin"_qs)
                          << "Camille Martin connecté à VT Redezoduv Safari";
    // An engaged but empty name gives the same announcement as no name at all.
    QTest::addRow("empty name") << std::optional<QString>(QString())
                                << "VT Redezoduv Safari connecté";
    QTest::addRow("no name") << std::optional<QString>() << "VT Redezoduv Safari connecté";
}

void TestAppDelegate::announcementNamesTheUser()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(QString, announcement);

    DelegateRig rig(m_service.get());
    rig.delegate->setupStatusItem(nullptr);
    // Stored after setup, so the refresh sees the change to signed in and plays the cue.
    storeSession(u"token"_qs, name);
    rig.delegate->refreshMenu();
    // Nothing has played when refreshMenu returns; QTRY_COMPARE then waits for the deferred cue.
    QVERIFY(rig.sound.played().isEmpty());
    QTRY_COMPARE(rig.sound.played(), QStringList{u"Son_Connexion"_qs});
    QCOMPARE(rig.announcer.announced(),
             (QList<RecordingAnnouncer::Announcement>{{announcement, Announcer::HighPriority}}));
    const QString status = rig.delegate->menuModel()->entry(Role::Status).title;
    QCOMPARE(status, name ? u"● Connecté en tant que "_qs + *name : u"● Connecté"_qs);
}

void TestAppDelegate::refreshOffTheMainThreadIsDeferred()
{
    DelegateRig rig(m_service.get());
    rig.delegate->setupStatusItem(nullptr);
    QSignalSpy changed(rig.delegate.get(), &AppDelegate::menuChanged);
    storeSession(u"token"_qs, u"A"_qs);
    // refreshMenu is called from a plain worker thread rather than the delegate's own thread.
    std::unique_ptr<QThread> worker(QThread::create([&] { rig.delegate->refreshMenu(); }));
    worker->start();
    QVERIFY(worker->wait(5000));
    // No change right after the worker has finished shows the update did not run on the worker;
    // the single change that follows comes from the main event loop.
    QCOMPARE(changed.size(), 0);
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(rig.delegate->menuModel()->entry(Role::Status).title, u"● Connecté en tant que A"_qs);
}

void TestAppDelegate::verificationIsDueAfterStrictlyMoreThan300Seconds_data()
{
    QTest::addColumn<std::optional<QDateTime>>("last");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<bool>("due");
    const QDateTime t = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    // Never verified is always due. At exactly 300000 ms it is not due, at 300001 ms it is, and a
    // negative elapsed time, a clock set back, is not due.
    QTest::addRow("never verified") << std::optional<QDateTime>() << qint64(0) << true;
    QTest::addRow("just verified") << std::optional<QDateTime>(t) << qint64(0) << false;
    QTest::addRow("299.999 s") << std::optional<QDateTime>(t) << qint64(299999) << false;
    QTest::addRow("exactly 300 s") << std::optional<QDateTime>(t) << qint64(300000) << false;
    QTest::addRow("300.001 s") << std::optional<QDateTime>(t) << qint64(300001) << true;
    QTest::addRow("an hour") << std::optional<QDateTime>(t) << qint64(3600000) << true;
    QTest::addRow("clock set back") << std::optional<QDateTime>(t) << qint64(-600000) << false;
}

void TestAppDelegate::verificationIsDueAfterStrictlyMoreThan300Seconds()
{
    QFETCH(std::optional<QDateTime>, last);
    QFETCH(qint64, elapsedMs);
    QFETCH(bool, due);
    // With no last time, the current time serves as both base and now, with 0 ms elapsed.
    const QDateTime base = last.value_or(QDateTime::currentDateTimeUtc());
    QCOMPARE(verificationDue(last, base.addMSecs(elapsedMs)), due);
}

void TestAppDelegate::menuOpeningVerifiesAtMostEvery300Seconds()
{
    StandinProcess standin;
    QVERIFY(standin.start());
    const QString log = standin.requestLogPath();
    VeltraService service(standin.url(), standin.url(), standin.url());
    bool signedIn = false;
    signInDemo(&service, &signedIn);
    QTRY_VERIFY(signedIn);

    DelegateRig rig(&service);
    rig.delegate->setupStatusItem(nullptr);
    QSignalSpy started(rig.delegate.get(), &AppDelegate::menuVerificationStarted);
    auto infoLogins = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count("POST /Ajax/InfoLogin.php") : -1;
    };
    // The background name refresh that follows a sign-in is one session-information request.
    QTRY_COMPARE(infoLogins(), 1);

    // Signing in does not record a verification time; only the menu-opening check does.
    QVERIFY(!service.lastVerifiedAt());
    rig.delegate->menuWillOpen();
    // menuVerificationStarted is emitted synchronously inside menuWillOpen, while the request
    // itself finishes later.
    QCOMPARE(started.size(), 1);
    QTRY_VERIFY(service.lastVerifiedAt().has_value());
    QTRY_COMPARE(infoLogins(), 2);

    const QDateTime verified = *service.lastVerifiedAt();
    // The rig's clock, not the wall clock, is compared with lastVerifiedAt: 10 s and exactly 300 s
    // after the success are not due, so the count stays at 1.
    rig.clock.set(verified.addSecs(10));
    rig.delegate->menuWillOpen();
    rig.clock.set(verified.addSecs(300));
    rig.delegate->menuWillOpen();
    QCOMPARE(started.size(), 1);

    // 300.001 s after the success is due, so a second verification starts and then stamps a later
    // time.
    rig.clock.set(verified.addMSecs(300001));
    rig.delegate->menuWillOpen();
    QCOMPARE(started.size(), 2);
    QTRY_VERIFY(*service.lastVerifiedAt() > verified);
    QTRY_COMPARE(infoLogins(), 3);
}

void TestAppDelegate::menuOpeningRetriesAfterAFailedVerification()
{
    StandinProcess standin;
    // The fault option is set on the session-information endpoint, so verification requests there
    // never succeed.
    QVERIFY(standin.start({u"--fault"_qs, u"infologin:drop"_qs}));
    VeltraService service(standin.url(), standin.url(), standin.url());
    storeSession(u"token"_qs, u"A"_qs);

    DelegateRig rig(&service);
    rig.delegate->setupStatusItem(nullptr);
    QSignalSpy started(rig.delegate.get(), &AppDelegate::menuVerificationStarted);
    bool done = false;
    verifyOnce(&service, &done);
    QTRY_VERIFY(done);
    // The failed attempt completes without recording a verification time.
    QVERIFY(!service.lastVerifiedAt());

    // With no recorded success, every opening starts a verification, even two in a row.
    rig.delegate->menuWillOpen();
    rig.delegate->menuWillOpen();
    QCOMPARE(started.size(), 2);
    // An unreachable service changes nothing.
    QVERIFY(AccountStore::shared().isLoggedIn());
    // The Auth entry still offers signing out, so the failure left the session untouched.
    QCOMPARE(rig.delegate->menuModel()->entry(Role::Auth).title, u"Se déconnecter"_qs);
}

void TestAppDelegate::signingOutClearsTheSessionWithoutConfirmation()
{
    storeSession(u"token"_qs, u"Camille"_qs);
    // A stored count is seeded, so the test can check that signing out clears the counts too.
    Preferences::store().setValue(QLatin1StringView(Preferences::NbReferences), 3);
    auto service = freshService();
    DelegateRig rig(service.get());
    rig.delegate->setupStatusItem(nullptr);
    // The login-state notification is connected to refreshMenu here, so the menu updates once
    // sign-out posts it.
    connect(&LoginStateNotifier::instance(), &LoginStateNotifier::VeltraLoginStateChanged,
            rig.delegate.get(), &AppDelegate::refreshMenu);
    QSignalSpy posted(&LoginStateNotifier::instance(),
                      &LoginStateNotifier::VeltraLoginStateChanged);

    // While signed in, the Auth entry signs out at once; signInShown stays 0.
    rig.delegate->activate(Role::Auth);
    QTRY_VERIFY(posted.size() >= 1);
    QVERIFY(!AccountStore::shared().isLoggedIn());
    QVERIFY(!AccountStore::shared().userName());
    QVERIFY(!AccountStore::shared().nbReferences());
    QTRY_COMPARE(rig.delegate->menuModel()->entry(Role::Status).title, u"○ Non connecté"_qs);
    QCOMPARE(rig.delegate->menuModel()->entry(Role::Auth).title, u"Se connecter…"_qs);
    QCOMPARE(rig.delegate->menuModel()->icon().iconName, u"books.vertical"_qs);
    // Signed out, the file import entry is disabled.
    QVERIFY(!rig.delegate->menuModel()->entry(Role::FileImport).enabled);
    QCOMPARE(rig.signInShown, 0);
}

void TestAppDelegate::signingInOpensTheSignInPanel()
{
    DelegateRig rig(m_service.get());
    rig.delegate->setupStatusItem(nullptr);
    QSignalSpy posted(&LoginStateNotifier::instance(),
                      &LoginStateNotifier::VeltraLoginStateChanged);
    // While signed out, the Auth entry opens the sign-in panel instead of changing the session.
    rig.delegate->activate(Role::Auth);
    QTRY_COMPARE(rig.signInShown, 1);
    // Pending events are delivered first, so a queued login-state notification would be counted.
    QCoreApplication::processEvents();
    QCOMPARE(posted.size(), 0);
    QVERIFY(!AccountStore::shared().isLoggedIn());
}

void TestAppDelegate::refreshCountsShowsTheAccountCounts()
{
    bool signedIn = false;
    signInDemo(m_service.get(), &signedIn);
    QTRY_VERIFY(signedIn);
    // Forget what the sign-in's background refresh may have stored.
    QTRY_VERIFY(AccountStore::shared().nbReferences().has_value());
    Preferences::store().remove(QLatin1StringView(Preferences::NbReferences));

    DelegateRig rig(m_service.get());
    rig.delegate->setupStatusItem(nullptr);
    QVERIFY(rig.delegate->menuModel()->entry(Role::Counts).hidden);
    // Activating Counts fetches the counts; the entry then shows the stored values, formatted by
    // countsTitle.
    rig.delegate->activate(Role::Counts);
    QTRY_VERIFY(!rig.delegate->menuModel()->entry(Role::Counts).hidden);
    QCOMPARE(rig.delegate->menuModel()->entry(Role::Counts).title,
             StatusMenuModel::countsTitle(*AccountStore::shared().nbReferences(),
                                          *AccountStore::shared().nbDovadagraphies()));
    QCOMPARE(rig.delegate->menuModel()->entry(Role::Status).title,
             u"● Connecté en tant que Camille Martin"_qs);
}

void TestAppDelegate::contactOpensAMailMessage()
{
    DelegateRig rig(m_service.get());
    // Works without setupStatusItem; the rig's opener records each URL instead of opening it.
    rig.delegate->activate(Role::Contact);
    QCOMPARE(rig.opener.opened().size(), 1);
    const QUrl url = rig.opener.opened().first();
    QCOMPARE(url.scheme(), u"mailto"_qs);
    // The fully encoded form shows the subject's space as %20.
    QCOMPARE(url.toString(QUrl::FullyEncoded), u"mailto:"_qs +
                                                   QLatin1StringView(build::ContactAddress) +
                                                   u"?subject=VT%20Compagnon"_qs);
}

void TestAppDelegate::quitItemEndsTheApplication()
{
    DelegateRig rig(m_service.get());
    // Quit requests the end exactly once, and activating Status or Version afterwards requests
    // nothing more.
    rig.delegate->activate(Role::Quit);
    QCOMPARE(rig.quitRequested, 1);
    rig.delegate->activate(Role::Status);
    rig.delegate->activate(Role::Version);
    QCOMPARE(rig.quitRequested, 1);
}

QTEST_MAIN(TestAppDelegate)
#include "tst_app_delegate.moc"
