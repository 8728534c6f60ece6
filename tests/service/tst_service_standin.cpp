// The client against the real stand-in service process.
#include "StandinProcess.h"
#include "TestSupport.h"

#include "service/AccountStore.h"
#include "service/ErrorText.h"
#include "service/LoginStateNotifier.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace veltrane;
using namespace veltrane::test;
using namespace std::chrono_literals;

namespace {

QList<QByteArray> logLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

// Counts the log lines that begin with prefix. Callers end the prefix with a space where a path
// must match exactly, so "POST /Ajax/Login.php " cannot also count a longer path that starts the
// same way.
int countStarting(const QList<QByteArray> &lines, const QByteArray &prefix)
{
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [&](const QByteArray &line) { return line.startsWith(prefix); }));
}

// Applies the same filter as countStarting but keeps the matching lines, so a test can compare
// what followed the path.
QList<QByteArray> linesStarting(const QList<QByteArray> &lines, const QByteArray &prefix)
{
    QList<QByteArray> matching;
    for (const QByteArray &line : lines) {
        if (line.startsWith(prefix))
            matching.append(line);
    }
    return matching;
}

const QString DemoEmail = QStringLiteral("demo@veltrane.test");
const QString DemoPassword = QStringLiteral("veltrane");
// A minimal CSL record with a DOI and a title, which is enough for importReference to save.
const QString NewCsl = QStringLiteral(R"({"DOI":"10.1000/vt.2021.001","title":"T"})");

// Renders a TransportError as "code: description", so one QCOMPARE checks both. Any other error
// gets a prefix, so a mismatch shows what came instead.
QString transportText(const std::exception_ptr &error)
{
    const auto transport = errorAs<TransportError>(error);
    if (!transport)
        return QStringLiteral("not a transport error: ") + errorDescription(error);
    return QStringLiteral("%1: %2").arg(int(transport->code())).arg(transport->description());
}

} // namespace

class TestServiceStandin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        isolateStore();
        loadFrench();
        if (!StandinProcess::available())
            QSKIP("veltrane-standin is not built");
    }
    // Each test starts from an empty store, so a sign-in or token from one test never carries over
    // to the next.
    void init() { clearStore(); }

    void concurrentFetchesAllInFlight();
    void savesAReferenceEndToEnd();
    void droppedWriteIsSentOnce_data();
    void droppedWriteIsSentOnce();
    void timeOutIsNotACancel();
    void redirections_data();
    void redirections();
    void doiReachesTheServerIntact_data();
    void doiReachesTheServerIntact();
    void signInAndSaveOverTls();
    void writesKeepToHttp1();
};

// Shows that the three fetches are sent together rather than one after another. Each Crossref and
// InfoLogin reply is held for 3000 ms, so all their requests must be in the log while none of the
// fetches has finished.
void TestServiceStandin::concurrentFetchesAllInFlight()
{
    StandinProcess standin;
    // Fault options come in pairs: "--fault", then "route:setting".
    QVERIFY(standin.start({QStringLiteral("--fault"), QStringLiteral("crossref:delay=3000"),
                           QStringLiteral("--fault"), QStringLiteral("infologin:delay=3000")}));
    const QString log = standin.requestLogPath();
    VeltraService service(standin.url(), standin.url(), standin.url());
    QVERIFY(!run(service.login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane")))
                 .error);

    const QString doi = QStringLiteral("10.1000/vt.2021.001");
    // Unlike run, start returns a pending handle without waiting, so the three fetches are issued
    // back to back.
    auto csl = start(service.fetchCSL(doi));
    auto groups = start(service.fetchGroups());
    auto dovadagraphies = start(service.fetchDovadagraphies());

    // The sign-in's own refresh, then the two list fetches, and the Crossref request.
    const QByteArray crossrefLine =
        "GET /works/" + doi.toUtf8() + "/transform/application/vnd.citationstyles.csl+json";
    // Polls until all four requests are logged. Meanwhile the held replies keep every fetch
    // unfinished.
    QTRY_VERIFY(countStarting(logLines(log), "POST /Ajax/InfoLogin.php") == 3 &&
                countStarting(logLines(log), crossrefLine) == 1);
    // This is still within the 3000 ms hold, so no fetch may have completed yet.
    QVERIFY(!csl->done);
    QVERIFY(!groups->done);
    QVERIFY(!dovadagraphies->done);

    // The held replies arrive after their delay. The 30 s limit leaves room on a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(csl->done && groups->done && dovadagraphies->done, 30000);
    QVERIFY(!csl->error && !groups->error && !dovadagraphies->error);
    QCOMPARE(QJsonDocument::fromJson(csl->value->toUtf8())
                 .object()
                 .value(QStringLiteral("DOI"))
                 .toString(),
             doi);
    QCOMPARE(groups->value->size(), 3);
    QCOMPARE(dovadagraphies->value->size(), 2);
    // The user name comes from the sign-in's own refresh, which the InfoLogin delay also holds, so
    // the test waits for it instead of checking at once.
    QTRY_VERIFY_WITH_TIMEOUT(service.userName().has_value(), 30000);
}

void TestServiceStandin::savesAReferenceEndToEnd()
{
    StandinProcess standin;
    QVERIFY(standin.start());
    const QString log = standin.requestLogPath();
    VeltraService service(standin.url(), standin.url(), standin.url());
    // Spies on the shared notifier, so the count covers only the state changes made during this
    // test.
    QSignalSpy notifications(&LoginStateNotifier::instance(),
                             &LoginStateNotifier::VeltraLoginStateChanged);

    const auto refused =
        run(service.login(QStringLiteral("demo@veltrane.test"), QStringLiteral("mauvais")));
    // A wrong password gives an authFailed VeltraError and leaves no session.
    QCOMPARE(errorAs<VeltraError>(refused.error)->kind(), VeltraError::Kind::authFailed);
    QVERIFY(!AccountStore::shared().isLoggedIn());

    QVERIFY(!run(service.login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane")))
                 .error);
    // The count must settle at exactly one. A change emitted by the refused attempt would make it
    // two.
    QTRY_COMPARE(notifications.size(), 1);
    QCOMPARE(AccountStore::shared().userName(),
             std::optional<QString>(QStringLiteral("Camille Martin")));
    // A successful verifySession also records lastVerifiedAt, which is checked next.
    QVERIFY(run(service.verifySession()).error == nullptr);
    QVERIFY(service.lastVerifiedAt());
    // The reference count before the save. It must be known for the comparison with before + 1
    // further down.
    const auto before = AccountStore::shared().nbReferences();
    QVERIFY(before);

    QVERIFY(run(service.checkDuplicate(QStringLiteral("10.1000/vt.2018.042"))).value->has_value());
    const QString doi = QStringLiteral("10.5555/vt-resolver(2020)-3");
    QVERIFY(!run(service.checkDuplicate(doi)).value->has_value());
    const auto csl = run(service.fetchCSL(doi));
    QVERIFY2(!csl.error, qPrintable(errorDescription(csl.error)));
    // The record is re-serialized in compact form, and that text is what the import sends.
    const QString cslJson = QString::fromUtf8(
        QJsonDocument::fromJson(csl.value->toUtf8()).toJson(QJsonDocument::Compact));

    const auto groups = run(service.fetchGroups()).value.value();
    const auto dovadagraphies = run(service.fetchDovadagraphies()).value.value();
    QVERIFY(!groups.isEmpty() && !dovadagraphies.isEmpty());
    // Saving into the first group also sends the group-line request that is checked in the log
    // below.
    const auto saved = run(service.importReference(cslJson, {groups.first().id}));
    QVERIFY(!saved.error);
    QVERIFY(saved.value->ok);
    QVERIFY(saved.value->idRef);
    QVERIFY(saved.value->ident);
    const qint64 idRef = *saved.value->idRef;
    // The duplicate test now finds the new DOI under the id the save returned.
    QCOMPARE(run(service.checkDuplicate(doi)).value->value_or(-1), idRef);
    QVERIFY(run(service.addToDovadagraphy(idRef, dovadagraphies.first().id)).value->ok);
    QVERIFY(*run(service.updateNote(idRef, QStringLiteral("À relire & citer"))).value);

    // Importing the same record again is refused as a duplicate, not reported as an error.
    const auto again = run(service.importReference(cslJson, {}));
    QVERIFY(!again.value->ok);
    QVERIFY(again.value->isDuplicate);

    // Called only to refresh the store's reference count; its own result is not checked.
    run(service.fetchUserName());
    // Exactly one more reference: the refused duplicate import must not have been counted.
    QCOMPARE(AccountStore::shared().nbReferences(), std::optional<qint64>(*before + 1));

    // What travelled, byte for byte.
    const QList<QByteArray> lines = logLines(log);
    QVERIFY(lines.contains("POST /Ajax/Login.php email=demo@veltrane.test&password=veltrane"));
    // The session token stored at sign-in. Each later write must carry this value as _vtSC.
    const QByteArray token =
        Preferences::store().value(QLatin1String(Preferences::SessionToken)).toString().toUtf8();
    QVERIFY(lines.contains("POST /Ajax/VTGroupeLigneAjout.php IdRef=" + QByteArray::number(idRef) +
                           "&IdGps=" + groups.first().id.toUtf8() + "&_vtSC=" + token));
    // The note is form-encoded from UTF-8: "À" becomes %C3%80, each space %20 and "&" %26, so the
    // ampersand cannot be read as a field separator.
    QVERIFY(lines.contains("POST /Ajax/VTReferenceNoteMaj.php IdRef=" + QByteArray::number(idRef) +
                           "&Note=%C3%80%20relire%20%26%20citer&_vtSC=" + token));
    // Signing out clears the shared account store.
    run(service.logout());
    QVERIFY(!AccountStore::shared().isLoggedIn());
}

void TestServiceStandin::droppedWriteIsSentOnce_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("expected");

    // A connection closed before any reply byte says nothing of whether the script ran: a
    // request that writes is never sent a second time behind the user's back.
    QTest::addRow("save") << "ajout" << QByteArray("POST /Ajax/VTReferenceAjout.php ") << 1;
    QTest::addRow("group line") << "groupe" << QByteArray("POST /Ajax/VTGroupeLigneAjout.php ")
                                << 1;
    QTest::addRow("dovadagraphy line")
        << "dovada" << QByteArray("POST /Ajax/VTDovadaLigneAjout.php ") << 1;
    QTest::addRow("sign-in") << "login" << QByteArray("POST /Ajax/Login.php ") << 1;
}

// A dropped write must appear exactly once in the log, which shows it was not retried. Except for
// the group-line row, it must also fail with RemoteHostClosedError.
void TestServiceStandin::droppedWriteIsSentOnce()
{
    QFETCH(QString, route);
    QFETCH(QByteArray, line);
    QFETCH(int, expected);

    StandinProcess standin;
    QVERIFY(standin.start({QStringLiteral("--fault"), route + QStringLiteral(":drop")}));
    const QString log = standin.requestLogPath();
    VeltraService service(standin.url(), standin.url(), standin.url());
    // A first exchange leaves a kept-alive connection for the request under test to reuse.
    const auto signedIn =
        run(service.login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane")));
    // In the login row this sign-in is the dropped request, and its error is the one checked
    // below.
    std::exception_ptr error = signedIn.error;
    if (route != "login") {
        QVERIFY(!error);
        // A read that succeeds, so a connection is open and in use before the write under test.
        QVERIFY(!run(service.checkDuplicate(QStringLiteral("10.1/x"))).error);
        const QString csl = QStringLiteral(R"({"DOI":"10.1000/vt.2021.001","title":"T"})");
        // In the group row the dropped request is the group line, yet the save still reports no
        // error, so that row checks only the log count.
        if (route == "ajout")
            error = run(service.importReference(csl, {})).error;
        else if (route == "groupe")
            QVERIFY(!run(service.importReference(csl, {QStringLiteral("1")})).error);
        else
            error = run(service.addToDovadagraphy(1, QStringLiteral("1"))).error;
    }
    // Every other route must end with the transport error of a closed connection.
    if (route != "groupe") {
        const auto transport = errorAs<TransportError>(error);
        QVERIFY(transport);
        QCOMPARE(transport->code(), QNetworkReply::RemoteHostClosedError);
    }
    // One line means the request was sent once and never resent after the drop.
    QCOMPARE(countStarting(logLines(log), line), expected);
}

// Separates a transfer time-out from a cancellation. Both end the request, but with different
// QNetworkReply codes and texts.
void TestServiceStandin::timeOutIsNotACancel()
{
    StandinProcess standin;
    // The sign-in reply is held for 20 s, far longer than either client waits.
    QVERIFY(standin.start({QStringLiteral("--fault"), QStringLiteral("login:delay=20000")}));

    // The server never answers within the time-out: Qt's own time-out text.
    ServiceOptions options;
    options.transferTimeout = 300ms;
    // Only this client has the 300 ms transfer time-out.
    VeltraService impatient(standin.url(), standin.url(), standin.url(), options);
    const auto timedOut = run(impatient.login(DemoEmail, DemoPassword));
    QCOMPARE(
        transportText(timedOut.error),
        QStringLiteral("%1: L'opération socket a expirée").arg(int(QNetworkReply::TimeoutError)));

    // The client closing while the reply is held is a cancel, not a time-out.
    auto closing = std::make_unique<VeltraService>(standin.url(), standin.url(), standin.url());
    auto pending = start(closing->login(DemoEmail, DemoPassword));
    QTRY_COMPARE(standin.requestCount(QStringLiteral("POST /Ajax/Login.php")), 2);
    // Destroying the service while its sign-in reply is held must end the pending operation as a
    // cancel.
    closing.reset();
    QTRY_VERIFY(pending->done);
    QCOMPARE(transportText(pending->error), QStringLiteral("%1: L'opération est annulée")
                                                .arg(int(QNetworkReply::OperationCanceledError)));
}

void TestServiceStandin::redirections_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("expected");

    // Followed within the service's origin: the body goes once to each location.
    QTest::addRow("sign-in, 307") << "login:redirect=307"
                                  << "login" << QByteArray("/Ajax/Login.php") << "ok";
    QTest::addRow("save, 308") << "ajout:redirect=308"
                               << "save" << QByteArray("/Ajax/VTReferenceAjout.php") << "ok";
    QTest::addRow("group line, 307")
        << "groupe:redirect=307"
        << "save in a group" << QByteArray("/Ajax/VTGroupeLigneAjout.php") << "ok";
    QTest::addRow("dovadagraphy line, 308")
        << "dovada:redirect=308"
        << "dovadagraphy line" << QByteArray("/Ajax/VTDovadaLigneAjout.php") << "ok";
    QTest::addRow("note, 307") << "note:redirect=307"
                               << "note" << QByteArray("/Ajax/VTReferenceNoteMaj.php") << "ok";
    QTest::addRow("duplicate test, 308")
        << "doublon:redirect=308"
        << "duplicate test" << QByteArray("/Ajax/VTReferenceDoublon.php") << "ok";
    // Elsewhere, nothing is sent on: the form would carry the session to another server.
    QTest::addRow("save, 307 to another host")
        << "ajout:redirect=307@localhost"
        << "save" << QByteArray("/Ajax/VTReferenceAjout.php") << "refused";
    QTest::addRow("sign-in, 308 to another host")
        << "login:redirect=308@localhost"
        << "login" << QByteArray("/Ajax/Login.php") << "refused";
    // A 302 would turn the write into a GET without its body: not followed.
    QTest::addRow("save, 302") << "ajout:redirect=302"
                               << "save" << QByteArray("/Ajax/VTReferenceAjout.php")
                               << "Erreur HTTP 302";
}

// Signs in, then runs the operation named by the row. Each branch runs only when the sign-in
// worked, so a failed sign-in keeps its own error.
void TestServiceStandin::redirections()
{
    QFETCH(QString, fault);
    QFETCH(QString, operation);
    QFETCH(QByteArray, script);
    QFETCH(QString, expected);

    StandinProcess standin;
    QVERIFY(standin.start({QStringLiteral("--fault"), fault}));
    VeltraService service(standin.url(), standin.url(), standin.url());
    const auto signedIn = run(service.login(DemoEmail, DemoPassword));
    std::exception_ptr error = signedIn.error;
    // In the sign-in rows, the outcome of the sign-in is the outcome checked.
    bool ok = !error;
    if (operation == "save" && !error) {
        const auto saved = run(service.importReference(NewCsl, {}));
        error = saved.error;
        ok = !error && saved.value->ok;
    } else if (operation == "save in a group" && !error) {
        const auto saved = run(service.importReference(NewCsl, {QStringLiteral("1")}));
        error = saved.error;
        ok = !error && saved.value->ok;
    } else if (operation == "dovadagraphy line" && !error) {
        // A save first provides the reference id. Both it and the dovadagraphy lookup are expected
        // to succeed here.
        const qint64 idRef = run(service.importReference(NewCsl, {})).value->idRef.value();
        const QString dovadaId = run(service.fetchDovadagraphies()).value->value(0).id;
        const auto line = run(service.addToDovadagraphy(idRef, dovadaId));
        error = line.error;
        ok = !error && line.value->ok;
    } else if (operation == "note" && !error) {
        const qint64 idRef = run(service.importReference(NewCsl, {})).value->idRef.value();
        const auto note = run(service.updateNote(idRef, QStringLiteral("relu")));
        error = note.error;
        ok = !error && *note.value;
    } else if (operation == "duplicate test" && !error) {
        const auto duplicate = run(service.checkDuplicate(QStringLiteral("10.1000/vt.2018.042")));
        error = duplicate.error;
        ok = !error && duplicate.value->has_value();
    }

    const QList<QByteArray> lines = logLines(standin.requestLogPath());
    const QList<QByteArray> first = linesStarting(lines, "POST " + script + ' ');
    const QList<QByteArray> moved = linesStarting(lines, "POST /moved" + script + ' ');
    // The original location must be asked exactly once, whatever happened next.
    QCOMPARE(first.size(), 1);
    if (expected == "ok") {
        QVERIFY2(ok, qPrintable(errorDescription(error)));
        QCOMPARE(moved.size(), 1);
        // Compares what follows the path at both locations. Searching from index 5 skips the space
        // after "POST". For "POST /Ajax/Login.php email=...", the text from the next space on is "
        // email=...", which is the body.
        QCOMPARE(moved.first().mid(moved.first().indexOf(' ', 5)),
                 first.first().mid(first.first().indexOf(' ', 5)));
    } else if (expected == "refused") {
        QCOMPARE(transportText(error),
                 QStringLiteral("%1: Redirection refusée vers une autre adresse : "
                                "http://localhost:%2")
                     .arg(int(QNetworkReply::InsecureRedirectError))
                     .arg(standin.url().port()));
        QCOMPARE(moved.size(), 0);
    } else {
        // In the 302 row the redirection is not followed, and it reads as an HTTP error.
        QCOMPARE(errorDescription(error), expected);
        QCOMPARE(moved.size(), 0);
    }
    // No write was ever turned into a GET.
    QCOMPARE(countStarting(lines, "GET "), 0);
}

void TestServiceStandin::doiReachesTheServerIntact_data()
{
    QTest::addColumn<QString>("doi");
    QTest::addColumn<QByteArray>("path");

    QTest::addRow("slashes and brackets") << "10.1000/a(b)/c;d" << QByteArray("10.1000/a(b)/c;d");
    QTest::addRow("angle brackets")
        << "10.1002/(SICI)1097-4636(199812)43:4<423::AID-JBM9>3.0.CO;2-H"
        << QByteArray("10.1002/(SICI)1097-4636(199812)43:4%3C423::AID-JBM9%3E3.0.CO;2-H");
    // The last slash stays: the first segment becomes "10.1000%2F..%2F..", which is not a dot
    // segment, so "Ajax/Login.php" stays below it.
    QTest::addRow("climbing out of the path")
        << "10.1000/../../Ajax/Login.php" << QByteArray("10.1000%2F..%2F../Ajax/Login.php");
    QTest::addRow("another DOI's record") << "10.1/../10.2/x" << QByteArray("10.1%2F../10.2/x");
    QTest::addRow("leading and inner dot segments") << "./10.1/./x" << QByteArray(".%2F10.1%2F./x");
    // The percent sign is encoded as %25, so the server decodes "%2541b" back to "%41b" and not to
    // "Ab".
    QTest::addRow("an escape") << "10.1/%41b" << QByteArray("10.1/%2541b");
    QTest::addRow("a lone percent sign") << "10.1/50%" << QByteArray("10.1/50%25");
    QTest::addRow("spaces") << "10.1/a b  c" << QByteArray("10.1/a%20b%20%20c");
    QTest::addRow("the other marks")
        << R"(10.1/"{}|\^`)" << QByteArray("10.1/%22%7B%7D%7C%5C%5E%60");
    QTest::addRow("query and fragment marks") << "10.1/a?b#c" << QByteArray("10.1/a%3Fb%23c");
    // "..." is an ordinary name, not a dot segment, so the slashes around it stay as they are.
    QTest::addRow("three dots are a name") << "10.1/.../x" << QByteArray("10.1/.../x");
    QTest::addRow("accented") << "10.1/é" << QByteArray("10.1/%C3%A9");
}

void TestServiceStandin::doiReachesTheServerIntact()
{
    QFETCH(QString, doi);
    QFETCH(QByteArray, path);

    StandinProcess standin;
    QVERIFY(standin.start());
    VeltraService service(standin.url(), standin.url(), standin.url());
    // Unknown to the stand-in: Crossref and then the resolver are asked, both answer 404.
    const auto outcome = run(service.fetchCSL(doi));
    QCOMPARE(errorDescription(outcome.error), QStringLiteral("Erreur HTTP 404"));

    const QByteArray crossref =
        "GET /works/" + path + "/transform/application/vnd.citationstyles.csl+json ";
    const QByteArray resolver = "GET /" + path + ' ';
    // Exactly two lines, so no other path, such as the sign-in script, was reached.
    QCOMPARE(logLines(standin.requestLogPath()), (QList<QByteArray>{crossref, resolver}));
    // Decoded by the server, the path gives back the DOI as it was typed.
    QCOMPARE(QUrl::fromPercentEncoding(path), doi);
}

// Signs in, fetches and saves over HTTPS with a test certificate authority that is given to this
// client only.
void TestServiceStandin::signInAndSaveOverTls()
{
    const QString tls = QStringLiteral(VELTRANE_TEST_TLS_DIR);
    const QList<QSslCertificate> authority =
        QSslCertificate::fromPath(tls + QStringLiteral("/ca.pem"));
    // The authority file must hold exactly one certificate.
    QCOMPARE(authority.size(), 1);
    StandinProcess standin;
    QVERIFY(standin.start({QStringLiteral("--tls-cert"), tls + QStringLiteral("/server.pem"),
                           QStringLiteral("--tls-key"), tls + QStringLiteral("/server.key")}));
    QCOMPARE(standin.url().scheme(), QStringLiteral("https"));

    ServiceOptions options;
    options.extraCaCertificates = authority;
    VeltraService service(standin.url(), standin.url(), standin.url(), options);
    const auto signedIn = run(service.login(DemoEmail, DemoPassword));
    QVERIFY2(!signedIn.error, qPrintable(errorDescription(signedIn.error)));
    const QString doi = QStringLiteral("10.1000/vt.2021.001");
    const auto csl = run(service.fetchCSL(doi));
    QVERIFY2(!csl.error, qPrintable(errorDescription(csl.error)));
    const auto saved = run(service.importReference(
        QString::fromUtf8(
            QJsonDocument::fromJson(csl.value->toUtf8()).toJson(QJsonDocument::Compact)),
        {QStringLiteral("1")}));
    QVERIFY2(!saved.error, qPrintable(errorDescription(saved.error)));
    QVERIFY(saved.value->ok);
    QCOMPARE(run(service.checkDuplicate(doi)).value->value_or(-1), saved.value->idRef.value());

    // Trusting the test authority is this client's alone: another one refuses the server
    // before sending anything.
    const int before = int(standin.requests().size());
    // The request count was taken before this second client existed, so any request it sends would
    // show as a change.
    VeltraService stranger(standin.url(), standin.url(), standin.url());
    const auto refused = run(stranger.login(DemoEmail, DemoPassword));
    const auto transport = errorAs<TransportError>(refused.error);
    QVERIFY(transport);
    // Without the extra authority, the server certificate is rejected during the handshake.
    QCOMPARE(transport->code(), QNetworkReply::SslHandshakeFailedError);
    // The count is unchanged because the failure came before any HTTP request.
    QCOMPARE(int(standin.requests().size()), before);
}

void TestServiceStandin::writesKeepToHttp1()
{
    // The stand-in offers HTTP/2 but speaks only HTTP/1.1: whatever picks h2 fails. Over HTTP/2
    // Qt may send a body again after a stream reset, so the four writes that must reach the
    // service at most once keep to HTTP/1.1, where a request is never resent behind our back.
    const QString tls = QStringLiteral(VELTRANE_TEST_TLS_DIR);
    StandinProcess standin;
    QVERIFY(standin.start({QStringLiteral("--tls-cert"), tls + QStringLiteral("/server.pem"),
                           QStringLiteral("--tls-key"), tls + QStringLiteral("/server.key"),
                           QStringLiteral("--tls-alpn"), QStringLiteral("h2,http/1.1")}));
    ServiceOptions options;
    options.extraCaCertificates = QSslCertificate::fromPath(tls + QStringLiteral("/ca.pem"));
    VeltraService service(standin.url(), standin.url(), standin.url(), options);

    const auto signedIn = run(service.login(DemoEmail, DemoPassword));
    QVERIFY2(!signedIn.error, qPrintable(errorDescription(signedIn.error)));
    // A request that may be resent takes HTTP/2 when offered: here it cannot succeed.
    QVERIFY(errorAs<TransportError>(
        run(service.checkDuplicate(QStringLiteral("10.1000/vt.2021.001"))).error));
    const auto saved = run(service.importReference(NewCsl, {QStringLiteral("1")}));
    QVERIFY2(!saved.error, qPrintable(errorDescription(saved.error)));
    QVERIFY(saved.value->ok);
    const auto line = run(service.addToDovadagraphy(*saved.value->idRef, QStringLiteral("1")));
    QVERIFY2(!line.error, qPrintable(errorDescription(line.error)));

    const QList<QByteArray> lines = logLines(standin.requestLogPath());
    for (const QByteArray script : {"/Ajax/Login.php", "/Ajax/VTReferenceAjout.php",
                                    "/Ajax/VTGroupeLigneAjout.php", "/Ajax/VTDovadaLigneAjout.php"})
        QCOMPARE(countStarting(lines, "POST " + script + ' '), 1);
}

QTEST_GUILESS_MAIN(TestServiceStandin)
#include "tst_service_standin.moc"
