// The session: sign-in, verification, name refresh, sign-out, read-outs and notifications.
#include "ScriptedServer.h"
#include "TestSupport.h"

#include "service/AccountStore.h"
#include "service/ErrorText.h"
#include "service/LoginStateNotifier.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

namespace {

// Paths shared by the scripted replies and by the request lookups below.
const QString LoginPath = QStringLiteral("/Ajax/Login.php");
const QString InfoPath = QStringLiteral("/Ajax/InfoLogin.php");

// Reads the raw QVariant from the application's store, so the tests see the type that was written
// and not a conversion.
QVariant stored(const char *key)
{
    return Preferences::store().value(QLatin1String(key));
}

// Writes straight into the store, bypassing AccountStore, so a test can set up values of any type,
// including ones the service would not write itself.
void put(const char *key, const QVariant &value)
{
    Preferences::store().setValue(QLatin1String(key), value);
}

// The store as one comparable line: token, name, counts.
QString storeText()
{
    // Shows "-" for an absent key and "value(type)" otherwise, e.g. qint64 4 gives "4(qlonglong)".
    // A count stored as the text "12" would show as "12(QString)" and fail the comparison.
    auto show = [](const QVariant &value) {
        if (!value.isValid())
            return QStringLiteral("-");
        return QStringLiteral("%1(%2)").arg(value.toString(),
                                            QString::fromLatin1(value.typeName()));
    };
    // Fields in the order token, name, reference count, dovadagraphy count; a fully cleared store
    // reads "- - - -".
    return QStringList{show(stored(Preferences::SessionToken)), show(stored(Preferences::UserName)),
                       show(stored(Preferences::NbReferences)),
                       show(stored(Preferences::NbDovadagraphies))}
        .join(u' ');
}

} // namespace

class TestServiceSession : public QObject
{
    Q_OBJECT

private slots:
    // The store is isolated once for the whole class and cleared before each data row, so values
    // put by one row never reach the next.
    void initTestCase() { isolateStore(); }
    void init() { clearStore(); }

    void readOuts_data();
    void readOuts();
    void tokenRestoredWithoutWriting();
    void sessionStaysInTheStoreItIsGiven();
    void login_data();
    void login();
    void loginThenBackgroundRefresh();
    void sessionInformation_data();
    void sessionInformation();
    void verifyWithoutToken();
    void unreachableServiceChangesNothing();
    void logout();
    void staleReplyChangesNothing_data();
    void staleReplyChangesNothing();
};

// Values are put into the store as raw variants, then read back through AccountStore::shared().
// Only a non-empty string token counts as signed in. The counts are read only when they are
// integers: the text "12", true and 2.5 all read as absent.
void TestServiceSession::readOuts_data()
{
    QTest::addColumn<QVariant>("token");
    QTest::addColumn<QVariant>("count");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("cachedCount");
    QTest::addRow("token and count")
        << QVariant(QStringLiteral("abc")) << QVariant(qint64(12)) << true << "12";
    QTest::addRow("empty token") << QVariant(QString()) << QVariant() << false << "-";
    QTest::addRow("token of another type")
        << QVariant(qint64(5)) << QVariant(QStringLiteral("12")) << false << "-";
    QTest::addRow("count true") << QVariant() << QVariant(true) << false << "-";
    QTest::addRow("count 2.5") << QVariant() << QVariant(2.5) << false << "-";
}

void TestServiceSession::readOuts()
{
    QFETCH(QVariant, token);
    QFETCH(QVariant, count);
    QFETCH(bool, loggedIn);
    QFETCH(QString, cachedCount);
    // An invalid variant leaves the key unset, which is not the same as storing an empty value.
    if (token.isValid())
        put(Preferences::SessionToken, token);
    if (count.isValid()) {
        put(Preferences::NbReferences, count);
        put(Preferences::NbDovadagraphies, count);
    }
    // Through the file too: what the read-outs see must survive a round trip to disk.
    Preferences::store().sync();
    // A second QSettings on the same file and format reads what sync wrote to disk. The value must
    // come back equal to what was put.
    QSettings reread(Preferences::filePath(), Preferences::store().format());
    QCOMPARE(reread.value(QLatin1String(Preferences::SessionToken)), token);

    QCOMPARE(AccountStore::shared().isLoggedIn(), loggedIn);
    auto text = [](const std::optional<qint64> &v) {
        return v ? QString::number(*v) : QStringLiteral("-");
    };
    QCOMPARE(text(AccountStore::shared().nbReferences()), cachedCount);
    QCOMPARE(text(AccountStore::shared().nbDovadagraphies()), cachedCount);
    // No row stores a name, so the name must read as absent.
    QCOMPARE(AccountStore::shared().userName(), std::optional<QString>());
}

// An empty string token gives a service without a token. The key must still hold that empty string
// afterwards, showing the service neither removed nor rewrote it while starting.
void TestServiceSession::tokenRestoredWithoutWriting()
{
    ScriptedServer server;
    put(Preferences::SessionToken, QString());
    auto empty = serviceFor(server);
    QVERIFY(!empty->holdsSessionToken());
    QCOMPARE(stored(Preferences::SessionToken), QVariant(QString()));

    // A restored token carries no name and no verification time until a request brings them.
    holdToken(QStringLiteral("t1"));
    auto restored = serviceFor(server);
    QVERIFY(restored->holdsSessionToken());
    QVERIFY(!restored->userName());
    QVERIFY(!restored->lastVerifiedAt());
}

void TestServiceSession::sessionStaysInTheStoreItIsGiven()
{
    // A client handed a store of its own reads, signs in and signs out there only: the
    // application's store is neither read nor written.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QSettings settings(folder.filePath(QStringLiteral("account.ini")), QSettings::IniFormat);
    // An AccountStore backed by an ini file in a temporary folder, separate from the application's
    // store.
    AccountStore own(settings);
    own.setSessionToken(QStringLiteral("kept"));
    // The shared store also holds a token, so any read or write there would show up in the checks
    // below.
    holdToken(QStringLiteral("application"));

    ScriptedServer server;
    ServiceOptions options;
    options.account = &own;
    // All three URLs point at the same scripted server; options.account makes the client use the
    // private store.
    VeltraService client(server.origin(), server.origin(), server.origin(), options);
    QCOMPARE(&client.account(), &own);
    QVERIFY(client.holdsSessionToken());

    server.enqueue(LoginPath, ScriptedReply::json(R"({"OK":true,"sessionCon":"t2"})"));
    // The refresh that follows the sign-in is refused, so it changes nothing in either store.
    server.enqueue(InfoPath, ScriptedReply::json(R"({"OK":false})"));
    QVERIFY(!run(client.login(QStringLiteral("a@b.fr"), QStringLiteral("pw"))).error);
    QCOMPARE(own.sessionToken(), std::optional<QString>(QStringLiteral("t2")));
    QCOMPARE(AccountStore::shared().sessionToken(),
             std::optional<QString>(QStringLiteral("application")));
    // The refresh is sent after login returns, so the test has to wait for it.
    QTRY_COMPARE(server.requestsTo(InfoPath).size(), 1);

    run(client.logout());
    QVERIFY(!own.isLoggedIn());
    QVERIFY(AccountStore::shared().isLoggedIn());
}

// Every row starts with the stored name "Ancien" and a reference count of 4. A sign-in succeeds
// only with OK true or 1 and a non-empty string token; the text "1" is refused. A failed sign-in
// adds MSG to the error when MSG is a string, and otherwise repeats the default wording. A status
// outside 2xx gives the HTTP error whatever the body says. A failure clears nothing but the token,
// and an empty name keeps the stored one.
void TestServiceSession::login_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("error"); // empty: signed in
    QTest::addColumn<QString>("store");

    QTest::addRow("token and name")
        << 200 << QByteArray(R"({"OK":true,"sessionCon":"t1","prenomNom":"Camille"})") << ""
        << "t1(QString) Camille(QString) 4(qlonglong) -";
    QTest::addRow("OK 1") << 200
                          << QByteArray(R"({"OK":1,"sessionCon":"t1","prenomNom":"Camille"})") << ""
                          << "t1(QString) Camille(QString) 4(qlonglong) -";
    QTest::addRow("no name keeps the stored one")
        << 200 << QByteArray(R"({"OK":true,"sessionCon":"t1","prenomNom":""})") << ""
        << "t1(QString) Ancien(QString) 4(qlonglong) -";
    QTest::addRow("empty token") << 200
                                 << QByteArray(
                                        R"({"OK":true,"sessionCon":"","MSG":"Compte inconnu"})")
                                 << "Échec de connexion : Compte inconnu"
                                 << "- Ancien(QString) 4(qlonglong) -";
    QTest::addRow("token not a string") << 200 << QByteArray(R"({"OK":true,"sessionCon":5})")
                                        << "Échec de connexion : Échec de connexion"
                                        << "- Ancien(QString) 4(qlonglong) -";
    QTest::addRow("refused, message not a string")
        << 200 << QByteArray(R"({"OK":0,"sessionCon":"t1","MSG":3})")
        << "Échec de connexion : Échec de connexion"
        << "- Ancien(QString) 4(qlonglong) -";
    QTest::addRow("OK text") << 200 << QByteArray(R"({"OK":"1","sessionCon":"t1","MSG":"Non"})")
                             << "Échec de connexion : Non"
                             << "- Ancien(QString) 4(qlonglong) -";
    QTest::addRow("status 500") << 500 << QByteArray(R"({"OK":true,"sessionCon":"t1"})")
                                << "Erreur HTTP 500"
                                << "- Ancien(QString) 4(qlonglong) -";
    QTest::addRow("status 400") << 400 << QByteArray(R"({"OK":false,"MSG":"Requête"})")
                                << "Erreur HTTP 400"
                                << "- Ancien(QString) 4(qlonglong) -";
    QTest::addRow("not JSON") << 200 << QByteArray("<html></html>")
                              << "Réponse inattendue du serveur"
                              << "- Ancien(QString) 4(qlonglong) -";
}

void TestServiceSession::login()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, error);
    QFETCH(QString, store);

    ScriptedServer server;
    // An earlier name and count, to see which of them survive the sign-in.
    put(Preferences::UserName, QStringLiteral("Ancien"));
    put(Preferences::NbReferences, qint64(4));
    auto service = serviceFor(server);
    QSignalSpy notifications(&LoginStateNotifier::instance(),
                             &LoginStateNotifier::VeltraLoginStateChanged);
    server.enqueue(LoginPath, ScriptedReply::raw(reply, status));
    // The refresh that follows a sign-in learns nothing here, so it changes nothing.
    server.enqueue(InfoPath, ScriptedReply::json(R"({"OK":false})"));

    const auto outcome = run(service->login(QStringLiteral("a@b.fr"), QStringLiteral("pw")));
    if (error.isEmpty()) {
        QVERIFY(!outcome.error);
        QVERIFY(AccountStore::shared().isLoggedIn());
        // After success, the follow-up refresh goes to InfoLogin with the new token as _vtSC.
        QTRY_COMPARE(server.requestsTo(InfoPath).size(), 1);
        QCOMPARE(server.requestsTo(InfoPath).at(0).body, QByteArray("_vtSC=t1"));
    } else {
        QCOMPARE(errorDescription(outcome.error), error);
        QVERIFY(!AccountStore::shared().isLoggedIn());
    }
    QCOMPARE(storeText(), store);
    // Two requests after a success (sign-in plus refresh) and one after a failure: a failed
    // sign-in starts no refresh.
    QTRY_VERIFY(server.requests().size() == (error.isEmpty() ? 2 : 1));
    // Sign-in itself never notifies; the panel does.
    drainEvents();
    QCOMPARE(notifications.size(), 0);
}

// The refresh that follows a sign-in runs in the background: login returns first, and the
// refresh's held reply is released only afterwards.
void TestServiceSession::loginThenBackgroundRefresh()
{
    ScriptedServer server;
    auto service = serviceFor(server);
    QSignalSpy notifications(&LoginStateNotifier::instance(),
                             &LoginStateNotifier::VeltraLoginStateChanged);
    server.enqueue(LoginPath, ScriptedReply::json(R"({"OK":true,"sessionCon":"t1"})"));
    server.enqueue(
        InfoPath,
        ScriptedReply::held(
            R"({"OK":true,"prenomNom":"Camille Martin","nbReferences":12,"nbDovadagraphies":"3"})"));

    const auto outcome = run(service->login(QStringLiteral("a@b.fr"), QStringLiteral("pw")));
    QVERIFY(!outcome.error);
    // login has returned while its refresh still waits for the service.
    QTRY_COMPARE(server.heldCount(), 1);
    QVERIFY(!service->userName());
    server.releaseHeld();
    // The refresh emits one notification once its reply is applied.
    QTRY_COMPARE(notifications.size(), 1);
    QCOMPARE(service->userName(), std::optional<QString>(QStringLiteral("Camille Martin")));
    // The reference count 12 is stored as an integer, while the dovadagraphy count given as the
    // text "3" is not stored at all.
    QCOMPARE(storeText(), QStringLiteral("t1(QString) Camille Martin(QString) 12(qlonglong) -"));
    // The refresh after a sign-in does not count as a verification.
    QVERIFY(!service->lastVerifiedAt());
}

// verify calls verifySession and name calls fetchUserName, each on a prepared session (before). A
// verification reads any JSON object whatever the status, records the time and notifies once. A
// reply without a non-empty name, a refused one or OK as text drops the whole session; an
// unreadable body or an array changes nothing. A name fetch updates on a good reply, leaves
// everything on refused or nameless replies and never sets the time.
void TestServiceSession::sessionInformation_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("store");
    QTest::addColumn<bool>("verified");
    QTest::addColumn<int>("notifications");

    const QString before = QStringLiteral("t1(QString) Ancien(QString) 5(qlonglong) 6(qlonglong)");
    const QString dropped = QStringLiteral("- - - -");
    const QByteArray good =
        R"({"OK":true,"prenomNom":"Camille","nbReferences":12,"nbDovadagraphies":3})";
    // Counts given as text or null are ignored, so the stored 5 and 6 stay (nameOnly).
    const QByteArray textCounts =
        R"({"OK":1,"prenomNom":"Camille","nbReferences":"12","nbDovadagraphies":null})";
    const QByteArray noName = R"({"OK":true,"nbReferences":12})";
    const QByteArray emptyName = R"({"OK":true,"prenomNom":""})";
    const QByteArray refused = R"({"OK":false,"prenomNom":"Camille"})";
    const QByteArray okText = R"({"OK":"1","prenomNom":"Camille"})";
    const QString refreshed =
        QStringLiteral("t1(QString) Camille(QString) 12(qlonglong) 3(qlonglong)");
    const QString nameOnly =
        QStringLiteral("t1(QString) Camille(QString) 5(qlonglong) 6(qlonglong)");

    QTest::addRow("verify: good") << "verify" << 200 << good << refreshed << true << 1;
    QTest::addRow("verify: counts as text")
        << "verify" << 200 << textCounts << nameOnly << true << 1;
    QTest::addRow("verify: status 500 read") << "verify" << 500 << good << refreshed << true << 1;
    QTest::addRow("verify: status 400 read") << "verify" << 400 << refused << dropped << true << 1;
    QTest::addRow("verify: no name") << "verify" << 200 << noName << dropped << true << 1;
    QTest::addRow("verify: empty name") << "verify" << 200 << emptyName << dropped << true << 1;
    QTest::addRow("verify: refused") << "verify" << 200 << refused << dropped << true << 1;
    QTest::addRow("verify: OK text") << "verify" << 200 << okText << dropped << true << 1;
    QTest::addRow("verify: not JSON")
        << "verify" << 200 << QByteArray("<html>") << before << false << 0;
    QTest::addRow("verify: array") << "verify" << 200 << QByteArray("[]") << before << false << 0;

    QTest::addRow("name: good") << "name" << 200 << good << refreshed << false << 1;
    QTest::addRow("name: counts as text") << "name" << 200 << textCounts << nameOnly << false << 1;
    QTest::addRow("name: status 418 read") << "name" << 418 << good << refreshed << false << 1;
    QTest::addRow("name: no name") << "name" << 200 << noName << before << false << 0;
    QTest::addRow("name: refused") << "name" << 200 << refused << before << false << 0;
    QTest::addRow("name: not JSON")
        << "name" << 404 << QByteArray("Not found") << before << false << 0;
}

void TestServiceSession::sessionInformation()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, store);
    QFETCH(bool, verified);
    QFETCH(int, notifications);

    ScriptedServer server;
    holdToken(QStringLiteral("t1"));
    put(Preferences::UserName, QStringLiteral("Ancien"));
    put(Preferences::NbReferences, qint64(5));
    put(Preferences::NbDovadagraphies, qint64(6));
    auto service = serviceFor(server);
    QSignalSpy spy(&LoginStateNotifier::instance(), &LoginStateNotifier::VeltraLoginStateChanged);
    server.enqueue(InfoPath, ScriptedReply::raw(reply, status));

    const auto outcome =
        operation == "verify" ? run(service->verifySession()) : run(service->fetchUserName());
    QVERIFY(!outcome.error);
    QCOMPARE(storeText(), store);
    QCOMPARE(service->lastVerifiedAt().has_value(), verified);
    // The token is held exactly when the store was not fully cleared.
    QCOMPARE(service->holdsSessionToken(), store != QLatin1String("- - - -"));
    // Notifications are queued, so events are drained before they are counted.
    drainEvents();
    QCOMPARE(spy.size(), notifications);
}

// Without a token, verifySession sends nothing and records no time, yet still notifies once.
void TestServiceSession::verifyWithoutToken()
{
    ScriptedServer server;
    auto service = serviceFor(server);
    QSignalSpy spy(&LoginStateNotifier::instance(), &LoginStateNotifier::VeltraLoginStateChanged);
    run(service->verifySession());
    // Queued: nobody hears it inside the operation itself.
    QCOMPARE(spy.size(), 0);
    QTRY_COMPARE(spy.size(), 1);
    QVERIFY(server.requests().isEmpty());
    QVERIFY(!service->lastVerifiedAt());
}

void TestServiceSession::unreachableServiceChangesNothing()
{
    // The origin of a server destroyed at the end of the block, so any request to it fails to
    // connect.
    QUrl closed;
    {
        ScriptedServer gone;
        closed = gone.origin();
    }
    holdToken(QStringLiteral("t1"));
    VeltraService service(closed, closed, closed);
    QSignalSpy spy(&LoginStateNotifier::instance(), &LoginStateNotifier::VeltraLoginStateChanged);
    // Both calls finish without error and change nothing: no notification, no verification time,
    // and the token is still held.
    QVERIFY(!run(service.verifySession()).error);
    QVERIFY(!run(service.fetchUserName()).error);
    drainEvents();
    QCOMPARE(spy.size(), 0);
    QVERIFY(!service.lastVerifiedAt());
    QVERIFY(AccountStore::shared().isLoggedIn());
}

// A verification runs first to get a timestamp. Events are drained before the spy is created, so
// that verification's notification is not counted.
void TestServiceSession::logout()
{
    ScriptedServer server;
    holdToken(QStringLiteral("t1"));
    put(Preferences::UserName, QStringLiteral("Camille"));
    put(Preferences::NbReferences, qint64(5));
    put(Preferences::NbDovadagraphies, qint64(6));
    put(Preferences::LastEmail, QStringLiteral("a@b.fr"));
    auto service = serviceFor(server);
    server.enqueue(InfoPath, ScriptedReply::json(R"({"OK":true,"prenomNom":"Camille"})"));
    run(service->verifySession());
    const auto verifiedAt = service->lastVerifiedAt();
    QVERIFY(verifiedAt);
    drainEvents();
    QSignalSpy spy(&LoginStateNotifier::instance(), &LoginStateNotifier::VeltraLoginStateChanged);

    QVERIFY(!run(service->logout()).error);
    // Sign-out clears the token, name and counts but keeps LastEmail. It sends no request of its
    // own, keeps the last verification time and emits no notification.
    QCOMPARE(storeText(), QStringLiteral("- - - -"));
    QCOMPARE(stored(Preferences::LastEmail), QVariant(QStringLiteral("a@b.fr")));
    QVERIFY(!AccountStore::shared().isLoggedIn());
    QVERIFY(!service->userName());
    QCOMPARE(service->lastVerifiedAt(), verifiedAt);
    QCOMPARE(server.requests().size(), 1);
    drainEvents();
    QCOMPARE(spy.size(), 0);
}

// A verification or name reply is held while the session is replaced, by signing out or by signing
// in again. The late reply must then change nothing, whatever it says. The only notification
// expected comes from the new session's own refresh.
void TestServiceSession::staleReplyChangesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("signInAgain"); // otherwise sign out
    QTest::addColumn<QByteArray>("lateReply");
    QTest::addColumn<QString>("store");
    QTest::addColumn<int>("notifications");

    const QByteArray invalid = R"({"OK":false})";
    const QByteArray good =
        R"({"OK":true,"prenomNom":"Ancien nom","nbReferences":99,"nbDovadagraphies":98})";
    const QString signedOut = QStringLiteral("- - - -");
    // The fresh session's own refresh brings its name and one notification.
    const QString fresh = QStringLiteral("t2(QString) Nouveau(QString) 1(qlonglong) -");

    QTest::addRow("verify, signed out, invalid reply")
        << "verify" << false << invalid << signedOut << 0;
    QTest::addRow("verify, signed out, good reply") << "verify" << false << good << signedOut << 0;
    QTest::addRow("verify, signed in again, invalid reply")
        << "verify" << true << invalid << fresh << 1;
    QTest::addRow("verify, signed in again, good reply") << "verify" << true << good << fresh << 1;
    QTest::addRow("name, signed out, good reply") << "name" << false << good << signedOut << 0;
    QTest::addRow("name, signed in again, good reply") << "name" << true << good << fresh << 1;
}

void TestServiceSession::staleReplyChangesNothing()
{
    QFETCH(QString, operation);
    QFETCH(bool, signInAgain);
    QFETCH(QByteArray, lateReply);
    QFETCH(QString, store);
    QFETCH(int, notifications);

    ScriptedServer server;
    holdToken(QStringLiteral("t1"));
    auto service = serviceFor(server);
    QSignalSpy spy(&LoginStateNotifier::instance(), &LoginStateNotifier::VeltraLoginStateChanged);
    // The held reply is for the request made with the old token t1.
    server.enqueue(InfoPath, ScriptedReply::held(lateReply));
    auto pending =
        operation == "verify" ? start(service->verifySession()) : start(service->fetchUserName());
    // Waits until the old request is waiting at the server before the session changes.
    QTRY_COMPARE(server.heldCount(), 1);

    if (signInAgain) {
        // The new sign-in and its refresh use the replies queued behind the held one.
        server.enqueue(LoginPath, ScriptedReply::json(R"({"OK":true,"sessionCon":"t2"})"));
        server.enqueue(
            InfoPath, ScriptedReply::json(R"({"OK":true,"prenomNom":"Nouveau","nbReferences":1})"));
        QVERIFY(!run(service->login(QStringLiteral("a@b.fr"), QStringLiteral("pw"))).error);
        // Waits for the background refresh of the new session before the stale reply is released.
        QTRY_COMPARE(service->userName(), std::optional<QString>(QStringLiteral("Nouveau")));
    } else {
        run(service->logout());
    }

    // Releasing the old reply only now makes it arrive after the session has changed.
    server.releaseHeld();
    QTRY_VERIFY(pending->done);
    QVERIFY(!pending->error);
    drainEvents();
    QCOMPARE(spy.size(), notifications);
    QCOMPARE(storeText(), store);
    // Even a good late verification leaves no verification time.
    QVERIFY(!service->lastVerifiedAt());
    QCOMPARE(AccountStore::shared().isLoggedIn(), signInAgain);
    QCOMPARE(service->userName().has_value(), signInAgain);
}

QTEST_GUILESS_MAIN(TestServiceSession)
#include "tst_service_session.moc"
