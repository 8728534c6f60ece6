// Failures below HTTP (refused, dropped, timed out) and the metadata fetch with its fallbacks.
#include "ScriptedServer.h"
#include "TestSupport.h"

#include "service/AccountStore.h"
#include "service/ErrorText.h"
#include "service/RedirectRule.h"
#include "service/ReplyReader.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace veltrane;
using namespace veltrane::test;
using namespace std::chrono_literals;

namespace {

// The Crossref path that follows the DOI. crossrefPath uses it to build the full path the scripted
// server is keyed on.
const QString CrossrefSuffix = QStringLiteral("/transform/application/vnd.citationstyles.csl+json");

// For "10.1/x" this gives "/works/10.1/x/transform/application/vnd.citationstyles.csl+json". The
// DOI goes in as given, so a test expecting an encoded path passes the encoded form, as
// questionMarkAndHashStayInTheDOI does.
QString crossrefPath(const QString &doi)
{
    return QStringLiteral("/works/") + doi + CrossrefSuffix;
}

// Starts the operation named and says how it ended: "value", "transport <code>: <text>" or
// "error: <text>".
QString endOf(VeltraService &service, const QString &operation)
{
    // A name that matches none of the branches leaves error empty and reads as "value", so data
    // rows must spell operation names exactly.
    std::exception_ptr error;
    if (operation == "login")
        error = run(service.login(QStringLiteral("a@b.fr"), QStringLiteral("pw"))).error;
    else if (operation == "verifySession")
        error = run(service.verifySession()).error;
    else if (operation == "fetchUserName")
        error = run(service.fetchUserName()).error;
    else if (operation == "fetchGroups")
        error = run(service.fetchGroups()).error;
    else if (operation == "fetchDovadagraphies")
        error = run(service.fetchDovadagraphies()).error;
    else if (operation == "checkDuplicate")
        error = run(service.checkDuplicate(QStringLiteral("10.1/x"))).error;
    else if (operation == "importReference")
        error = run(service.importReference(QStringLiteral("{}"), {})).error;
    else if (operation == "addToDovadagraphy")
        error = run(service.addToDovadagraphy(1, QStringLiteral("2"))).error;
    else if (operation == "updateNote")
        error = run(service.updateNote(1, QStringLiteral("n"))).error;
    else if (operation == "fetchCSL")
        error = run(service.fetchCSL(QStringLiteral("10.1/x"))).error;
    if (!error)
        return QStringLiteral("value");
    // Transport errors are reported with their QNetworkReply code; other failures only by their
    // text.
    if (const auto transport = errorAs<TransportError>(error))
        return QStringLiteral("transport %1: %2")
            .arg(int(transport->code()))
            .arg(transport->description());
    return QStringLiteral("error: ") + errorDescription(error);
}

} // namespace

class TestServiceTransport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        isolateStore();
        loadFrench();
    }
    void init() { clearStore(); }

    void transportErrors_data();
    void transportErrors();
    void fetchCSL_data();
    void fetchCSL();
    void fetchCSLFromFiles();
    void fetchCSLFollowsRedirects();
    void unusableDOI_data();
    void unusableDOI();
    void questionMarkAndHashStayInTheDOI();
    void serviceDestroyedWhileWaiting_data();
    void serviceDestroyedWhileWaiting();
    void replySizeLimit_data();
    void replySizeLimit();
    void redirectionLoop();
    void followableRedirects_data();
    void followableRedirects();
};

// Crosses three failures below HTTP with every operation. The expected codes are QNetworkReply
// values, each with its French text: 1 for refused, 2 for remote host closed and 4 for time-out.
void TestServiceTransport::transportErrors_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected");

    const QString refused = QStringLiteral("transport 1: Connexion refusée");
    const QString dropped = QStringLiteral("transport 2: Connexion fermée");
    const QString timedOut = QStringLiteral("transport 4: L'opération socket a expirée");
    // These operations pass a transport failure on to their caller.
    const QStringList passedOn{"login",          "fetchGroups",     "fetchDovadagraphies",
                               "checkDuplicate", "importReference", "addToDovadagraphy",
                               "updateNote",     "fetchCSL"};
    for (const QString &operation : passedOn) {
        QTest::addRow("refused: %s", qPrintable(operation)) << "refused" << operation << refused;
        QTest::addRow("dropped: %s", qPrintable(operation)) << "dropped" << operation << dropped;
        QTest::addRow("timed out: %s", qPrintable(operation)) << "timeout" << operation << timedOut;
    }
    // Verification and the user-name refresh end with a value even when the transport fails.
    for (const char *operation : {"verifySession", "fetchUserName"}) {
        QTest::addRow("refused: %s", operation)
            << "refused" << QString::fromLatin1(operation) << "value";
        QTest::addRow("dropped: %s", operation)
            << "dropped" << QString::fromLatin1(operation) << "value";
        QTest::addRow("timed out: %s", operation)
            << "timeout" << QString::fromLatin1(operation) << "value";
    }
}

// Every listed path answers according to the fault, so whichever request an operation sends meets
// that fault. Afterwards the session must still be held.
void TestServiceTransport::transportErrors()
{
    QFETCH(QString, fault);
    QFETCH(QString, operation);
    QFETCH(QString, expected);

    ScriptedServer server;
    QUrl origin = server.origin();
    // A port that was listened on and then closed has nothing behind it, so connecting to it is
    // refused. The scripted server is then never reached.
    if (fault == "refused") {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
    }
    // A held reply is never released in this test, so the time-out rows get no answer, and a
    // dropped reply closes the connection. The refused rows never ask for these replies.
    for (const QString &path :
         {QStringLiteral("/Ajax/Login.php"), QStringLiteral("/Ajax/InfoLogin.php"),
          QStringLiteral("/Ajax/VTReferenceDoublon.php"),
          QStringLiteral("/Ajax/VTReferenceAjout.php"),
          QStringLiteral("/Ajax/VTDovadaLigneAjout.php"),
          QStringLiteral("/Ajax/VTReferenceNoteMaj.php"), crossrefPath(QStringLiteral("10.1/x")),
          QStringLiteral("/10.1/x")})
        server.setSticky(path,
                         fault == "dropped" ? ScriptedReply::drop() : ScriptedReply::held("{}"));

    // A session token is present before the operation, so operations that need one send their
    // request, and the final check shows the token survived.
    holdToken(QStringLiteral("tok"));
    VeltraService service(origin, origin, origin);
    // 150 ms is enough, since the held replies are never released here.
    if (fault == "timeout")
        service.setTransferTimeout(150ms);
    QCOMPARE(endOf(service, operation), expected);
    // A refused connection means the scripted server received no request at all.
    if (fault == "refused")
        QVERIFY(server.requests().isEmpty());
    // A failure below HTTP never ends a session.
    QVERIFY(AccountStore::shared().isLoggedIn());
}

// Each row gives Crossref's reply, the resolver's reply, the expected text or error, and the
// number of requests expected.
void TestServiceTransport::fetchCSL_data()
{
    QTest::addColumn<QString>("doi");
    QTest::addColumn<ScriptedReply>("crossref");
    QTest::addColumn<ScriptedReply>("resolver");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("requests");

    const QByteArray record = R"({"DOI":"10.1/x","title":"Étude"})";
    const QString text = QString::fromUtf8(record);
    const ScriptedReply good = ScriptedReply::raw(record);
    const ScriptedReply other = ScriptedReply::raw(R"({"from":"resolver"})");
    const QString fromResolver = QStringLiteral(R"({"from":"resolver"})");

    // Crossref's record is returned as it is, and the resolver is not asked.
    QTest::addRow("Crossref answers") << "10.1/x" << good << other << text << 1;
    // This row and the next three are a 404, an empty body, a body that is not UTF-8 and a dropped
    // connection at Crossref. Each leads to the resolver, whose body is returned.
    QTest::addRow("Crossref 404") << "10.1/x" << ScriptedReply::raw("nope", 404) << other
                                  << fromResolver << 2;
    QTest::addRow("Crossref empty")
        << "10.1/x" << ScriptedReply::raw("") << other << fromResolver << 2;
    QTest::addRow("Crossref not UTF-8")
        << "10.1/x" << ScriptedReply::raw("\xff\xfe{}") << other << fromResolver << 2;
    QTest::addRow("Crossref dropped")
        << "10.1/x" << ScriptedReply::drop() << other << fromResolver << 2;
    // A 200 body from Crossref is returned even when it is not JSON.
    QTest::addRow("text not checked as JSON")
        << "10.1/x" << ScriptedReply::raw("not json") << other << "not json" << 1;
    // When both fail, the error reported is the resolver's HTTP status.
    QTest::addRow("both 404") << "10.1/x" << ScriptedReply::raw("", 404)
                              << ScriptedReply::raw("", 404) << "error: Erreur HTTP 404" << 2;
    QTest::addRow("resolver 500") << "10.1/x" << ScriptedReply::raw("", 500)
                                  << ScriptedReply::raw("{}", 500) << "error: Erreur HTTP 500" << 2;
    QTest::addRow("resolver 400") << "10.1/x" << ScriptedReply::raw("", 400)
                                  << ScriptedReply::raw("{}", 400) << "error: Erreur HTTP 400" << 2;
    // An empty resolver body, or one that is not UTF-8, is an unexpected reply rather than a
    // status error.
    QTest::addRow("resolver empty")
        << "10.1/x" << ScriptedReply::raw("", 404) << ScriptedReply::raw("")
        << "error: Réponse inattendue du serveur" << 2;
    QTest::addRow("resolver not UTF-8")
        << "10.1/x" << ScriptedReply::raw("", 404) << ScriptedReply::raw("\xc3\x28")
        << "error: Réponse inattendue du serveur" << 2;
    // Slashes, brackets and semicolons in the DOI are sent as typed.
    QTest::addRow("DOI with slashes and brackets")
        << "10.1000/a(b)/c;d" << ScriptedReply::raw("", 404) << other << fromResolver << 2;
}

// Checks both the outcome and the requests. The DOI appears verbatim in both paths, Crossref is
// asked with a plain GET, and only the resolver asks for CSL JSON through the Accept header.
void TestServiceTransport::fetchCSL()
{
    QFETCH(QString, doi);
    QFETCH(ScriptedReply, crossref);
    QFETCH(ScriptedReply, resolver);
    QFETCH(QString, expected);
    QFETCH(int, requests);

    ScriptedServer server;
    server.setSticky(crossrefPath(doi), crossref);
    // The resolver request is expected at "/" followed by the DOI.
    server.setSticky(u'/' + doi, resolver);
    holdToken(QStringLiteral("tok"));
    auto service = serviceFor(server);
    const auto outcome = run(service->fetchCSL(doi));
    QCOMPARE(outcome.error ? QStringLiteral("error: ") + errorDescription(outcome.error)
                           : *outcome.value,
             expected);

    // Crossref first, as a plain GET; then the resolver with content negotiation. The DOI goes
    // in verbatim and no session parameter travels to either.
    QVERIFY(server.requests().size() >= requests);
    const RecordedRequest &first = server.requests().constFirst();
    QCOMPARE(first.method, QByteArray("GET"));
    QCOMPARE(first.path, crossrefPath(doi));
    // Crossref's request may carry no Accept header or a different one, but not the CSL type.
    QVERIFY(!first.hasHeader("Accept") ||
            first.header("Accept") != "application/vnd.citationstyles.csl+json");
    QVERIFY(first.body.isEmpty());
    if (requests == 2) {
        const RecordedRequest &last = server.requests().constLast();
        QCOMPARE(last.method, QByteArray("GET"));
        QCOMPARE(last.path, u'/' + doi);
        QCOMPARE(last.header("Accept"), QByteArray("application/vnd.citationstyles.csl+json"));
        QVERIFY(last.body.isEmpty());
    } else {
        // A Crossref answer ends the fetch without any resolver request.
        QCOMPARE(server.requests().size(), 1);
    }
}

void TestServiceTransport::fetchCSLFromFiles()
{
    // A file URL gives replies that are not HTTP: skipped at Crossref, "Erreur HTTP 0" at the
    // resolver.
    QTemporaryDir folder;
    // The directories mirror the paths the client builds, so a file exists at each location and
    // the outcome depends on the scheme, not on a missing file.
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("works/10.1/x/transform/application")));
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("resolver/10.1")));
    QFile crossref(folder.filePath(
        QStringLiteral("works/10.1/x/transform/application/vnd.citationstyles.csl+json")));
    QVERIFY(crossref.open(QIODevice::WriteOnly));
    crossref.write(R"({"title":"fichier"})");
    crossref.close();
    QFile resolved(folder.filePath(QStringLiteral("resolver/10.1/x")));
    QVERIFY(resolved.open(QIODevice::WriteOnly));
    resolved.write(R"({"title":"fichier"})");
    resolved.close();

    const QUrl files = QUrl::fromLocalFile(folder.path());
    const QUrl resolverFiles = QUrl::fromLocalFile(folder.filePath(QStringLiteral("resolver")));
    ScriptedServer server;
    server.setSticky(QStringLiteral("/10.1/x"), ScriptedReply::raw("depuis le résolveur"));
    server.setSticky(crossrefPath(QStringLiteral("10.1/x")), ScriptedReply::raw("", 404));

    // The second constructor argument is the Crossref base and the third is the resolver base, as
    // these two services show.
    VeltraService crossrefIsFile(server.origin(), files, server.origin());
    const auto skipped = run(crossrefIsFile.fetchCSL(QStringLiteral("10.1/x")));
    // The file reply from Crossref is skipped, and the HTTP resolver's body is returned even
    // though it is not JSON.
    QCOMPARE(skipped.value, std::optional<QString>(QStringLiteral("depuis le résolveur")));

    VeltraService resolverIsFile(server.origin(), server.origin(), resolverFiles);
    const auto failed = run(resolverIsFile.fetchCSL(QStringLiteral("10.1/x")));
    // The resolver's file reply carries no HTTP status, so it reads as status 0.
    QCOMPARE(errorDescription(failed.error), QStringLiteral("Erreur HTTP 0"));
}

// A 302 from the resolver is followed for this GET, and the body from the moved location is
// returned.
void TestServiceTransport::fetchCSLFollowsRedirects()
{
    ScriptedServer server;
    server.setSticky(crossrefPath(QStringLiteral("10.1/x")), ScriptedReply::raw("", 404));
    server.setSticky(QStringLiteral("/10.1/x"),
                     ScriptedReply::raw("", 302, {{"Location", "/moved/10.1/x"}}));
    server.setSticky(QStringLiteral("/moved/10.1/x"), ScriptedReply::raw(R"({"moved":true})"));
    auto service = serviceFor(server);
    const auto outcome = run(service->fetchCSL(QStringLiteral("10.1/x")));
    QCOMPARE(outcome.value, std::optional<QString>(QStringLiteral(R"({"moved":true})")));
    // The last request went to the new location.
    QCOMPARE(server.requests().constLast().path, QStringLiteral("/moved/10.1/x"));
}

// DOIs from which no address can be formed: one with a control character, one with a line break,
// and one that is only a dot segment.
void TestServiceTransport::unusableDOI_data()
{
    QTest::addColumn<QString>("doi");
    QTest::addRow("control character") << QStringLiteral("10.1/a\u0001b");
    QTest::addRow("line break") << QStringLiteral("10.1/a\nb");
    QTest::addRow("only a dot segment") << QStringLiteral("..");
}

void TestServiceTransport::unusableDOI()
{
    QFETCH(QString, doi);
    // Neither address can be formed: the operation fails without any request.
    ScriptedServer server;
    auto service = serviceFor(server);
    const auto outcome = run(service->fetchCSL(doi));
    // Failing before any request, the operation reports an unexpected reply.
    QCOMPARE(errorDescription(outcome.error), QStringLiteral("Réponse inattendue du serveur"));
    QVERIFY(server.requests().isEmpty());
}

// Decoy records stand at "10.1/a". The DOI "10.1/a?b#c" must reach the server with "?" as %3F and
// "#" as %23, not split into a query and a fragment.
void TestServiceTransport::questionMarkAndHashStayInTheDOI()
{
    // Otherwise "10.1/a" would be asked for, and another reference's record saved.
    ScriptedServer server;
    server.setSticky(crossrefPath(QStringLiteral("10.1/a")),
                     ScriptedReply::raw(R"({"DOI":"10.1/a"})"));
    server.setSticky(QStringLiteral("/10.1/a"), ScriptedReply::raw(R"({"DOI":"10.1/a"})"));
    // Crossref has nothing at the encoded path, so the resolver is the one that answers.
    server.setSticky(crossrefPath(QStringLiteral("10.1/a%3Fb%23c")), ScriptedReply::raw("", 404));
    server.setSticky(QStringLiteral("/10.1/a%3Fb%23c"),
                     ScriptedReply::raw(R"({"DOI":"10.1/a?b#c"})"));
    auto service = serviceFor(server);
    const auto outcome = run(service->fetchCSL(QStringLiteral("10.1/a?b#c")));
    QCOMPARE(outcome.value, std::optional<QString>(QStringLiteral(R"({"DOI":"10.1/a?b#c"})")));
    // Exactly two requests, both at the encoded paths, so neither decoy was asked.
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.requests().at(0).path, crossrefPath(QStringLiteral("10.1/a%3Fb%23c")));
    QCOMPARE(server.requests().at(1).path, QStringLiteral("/10.1/a%3Fb%23c"));
}

// "transport 5" is QNetworkReply's cancellation code. The other rows must end with a value even
// though the service is destroyed.
void TestServiceTransport::serviceDestroyedWhileWaiting_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected");
    QTest::addRow("sign-in") << "login"
                             << "transport 5";
    QTest::addRow("verification") << "verifySession"
                                  << "value";
    QTest::addRow("groups") << "fetchGroups"
                            << "transport 5";
    QTest::addRow("save with groups") << "importReference"
                                      << "value";
    QTest::addRow("metadata") << "fetchCSL"
                              << "value";
}

// Destroys the service while one request is held, then releases that request. It checks how the
// pending operation ends and that nothing more is sent afterwards.
void TestServiceTransport::serviceDestroyedWhileWaiting()
{
    QFETCH(QString, operation);
    QFETCH(QString, expected);

    ScriptedServer server;
    holdToken(QStringLiteral("tok"));
    auto service = serviceFor(server);
    // The save itself is answered at once with id 3, and its group lines are held. When the
    // service is destroyed during the first of the two group lines, the second must never be sent,
    // so exactly one group-line request is logged.
    server.enqueue(QStringLiteral("/Ajax/VTReferenceAjout.php"),
                   ScriptedReply::json(R"({"OK":true,"ID":3})"));
    for (const QString &path :
         {QStringLiteral("/Ajax/Login.php"), QStringLiteral("/Ajax/InfoLogin.php"),
          QStringLiteral("/Ajax/VTGroupeLigneAjout.php"), crossrefPath(QStringLiteral("10.1/x"))})
        server.setSticky(path, ScriptedReply::held(R"({"title":"t"})"));

    std::exception_ptr error;
    bool finished = false;
    // A generic lambda, since each operation returns a different pending type. It waits until
    // exactly one request is held, destroys the service, releases the held replies, and then waits
    // for the operation to end.
    auto watch = [&](auto pending) {
        QTRY_COMPARE(server.heldCount(), 1);
        service.reset();
        server.releaseHeld();
        QTRY_VERIFY(pending->done);
        error = pending->error;
        finished = true;
    };
    if (operation == "login")
        watch(start(service->login(QStringLiteral("a@b.fr"), QStringLiteral("pw"))));
    else if (operation == "verifySession")
        watch(start(service->verifySession()));
    else if (operation == "fetchGroups")
        watch(start(service->fetchGroups()));
    else if (operation == "importReference")
        watch(start(service->importReference(QStringLiteral("{}"),
                                             {QStringLiteral("1"), QStringLiteral("2")})));
    else
        watch(start(service->fetchCSL(QStringLiteral("10.1/x"))));
    // The lambda ran to its end, so the QTRY checks inside it passed.
    QVERIFY(finished);
    if (const auto transport = errorAs<TransportError>(error))
        QCOMPARE(QStringLiteral("transport %1").arg(int(transport->code())), expected);
    else
        QCOMPARE(error ? errorDescription(error) : QStringLiteral("value"), expected);
    // Nothing more is sent for an operation that has ended.
    QCOMPARE(server.requestsTo(QStringLiteral("/Ajax/VTGroupeLigneAjout.php")).size(),
             operation == "importReference" ? 1 : 0);
}

// Tests the reply size limit. A body exactly at ReplyReader::DefaultMaxBodyBytes is read and one
// byte more is not, whether the size is announced with a Content-Length or the body is sent
// chunked without one.
void TestServiceTransport::replySizeLimit_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QString>("expected");

    constexpr qint64 Limit = ReplyReader::DefaultMaxBodyBytes;
    const QString doublon = QStringLiteral("/Ajax/VTReferenceDoublon.php");
    const QByteArray duplicate = R"({"existe":true,"IdRef":42})";
    const QString invalid = QStringLiteral("error: Réponse inattendue du serveur");
    // Getting 42 back shows the body was read.
    QTest::addRow("at the limit") << "checkDuplicate" << doublon << duplicate << Limit << false
                                  << "42";
    QTest::addRow("one byte over")
        << "checkDuplicate" << doublon << duplicate << Limit + 1 << false << invalid;
    QTest::addRow("at the limit, unannounced")
        << "checkDuplicate" << doublon << duplicate << Limit << true << "42";
    QTest::addRow("one byte over, unannounced")
        << "checkDuplicate" << doublon << duplicate << Limit + 1 << true << invalid;
    // An oversized sign-in reply is an unexpected reply.
    QTest::addRow("sign-in") << "login"
                             << "/Ajax/Login.php" << QByteArray(R"({"OK":true,"sessionCon":"t"})")
                             << Limit + 1 << true << invalid;
    // Where an unusable body has its own reading, an oversized one reads the same way.
    QTest::addRow("note") << "updateNote"
                          << "/Ajax/VTReferenceNoteMaj.php" << QByteArray(R"({"OK":true})")
                          << Limit + 1 << true << "false";
    // An oversized session reply leaves the session as it was and records no verification.
    QTest::addRow("session information") << "verifySession"
                                         << "/Ajax/InfoLogin.php" << QByteArray(R"({"OK":false})")
                                         << Limit + 1 << true << "still signed in";
    // An oversized Crossref reply falls back to the resolver, like any other unusable Crossref
    // reply.
    QTest::addRow("Crossref, then the resolver")
        << "fetchCSL" << crossrefPath(QStringLiteral("10.1/x")) << QByteArray(R"({"DOI":"10.1/x"})")
        << Limit + 1 << true << "from the resolver";
    // An oversized resolver reply is an unexpected reply.
    QTest::addRow("resolver") << "fetchCSL"
                              << "/10.1/x" << QByteArray(R"({"DOI":"10.1/x"})") << Limit + 1
                              << false << invalid;
}

// Pads the row's JSON with spaces to exactly size bytes and serves it at the row's path. At Limit
// + 1, that means Limit + 1 - json.size() trailing spaces. The operation's result is then turned
// into the text that is compared.
void TestServiceTransport::replySizeLimit()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QByteArray, json);
    QFETCH(qint64, size);
    QFETCH(bool, chunked);
    QFETCH(QString, expected);

    // Trailing white space keeps the object valid JSON at any size.
    const QByteArray body = json + QByteArray(size - json.size(), ' ');
    ScriptedServer server;
    // Defaults for the fetchCSL rows: a 404 at Crossref and a plain-text body at the resolver.
    server.setSticky(crossrefPath(QStringLiteral("10.1/x")), ScriptedReply::raw("", 404));
    server.setSticky(QStringLiteral("/10.1/x"), ScriptedReply::raw("from the resolver"));
    // This is set after those defaults, and the fetchCSL rows expect the row's body to stand at
    // its path in place of the default.
    server.setSticky(path, chunked ? ScriptedReply::chunked(body) : ScriptedReply::raw(body));
    holdToken(QStringLiteral("tok"));
    auto service = serviceFor(server);

    QString outcome;
    std::exception_ptr error;
    if (operation == "checkDuplicate") {
        const auto found = run(service->checkDuplicate(QStringLiteral("10.1/x")));
        error = found.error;
        if (!error)
            outcome = QString::number(found.value->value_or(-1));
    } else if (operation == "login") {
        error = run(service->login(QStringLiteral("a@b.fr"), QStringLiteral("pw"))).error;
    } else if (operation == "updateNote") {
        const auto saved = run(service->updateNote(1, QStringLiteral("n")));
        error = saved.error;
        if (!error)
            outcome = *saved.value ? QStringLiteral("true") : QStringLiteral("false");
    } else if (operation == "verifySession") {
        error = run(service->verifySession()).error;
        // "still signed in" holds only when the session survived and no verification time was
        // recorded, meaning the reply was not taken as a verification.
        if (!error && AccountStore::shared().isLoggedIn() && !service->lastVerifiedAt())
            outcome = QStringLiteral("still signed in");
    } else {
        const auto csl = run(service->fetchCSL(QStringLiteral("10.1/x")));
        error = csl.error;
        if (!error)
            outcome = *csl.value;
    }
    QCOMPARE(error ? QStringLiteral("error: ") + errorDescription(error) : outcome, expected);
}

// The note script redirects with 307 to another path, and that path redirects back with 308.
void TestServiceTransport::redirectionLoop()
{
    // Each location receives the body once; a location met again ends the request.
    const QString note = QStringLiteral("/Ajax/VTReferenceNoteMaj.php");
    ScriptedServer server;
    server.setSticky(note, ScriptedReply::raw("", 307, {{"Location", "/ailleurs/note.php"}}));
    server.setSticky(QStringLiteral("/ailleurs/note.php"),
                     ScriptedReply::raw("", 308, {{"Location", note.toUtf8()}}));
    auto service = serviceFor(server);
    const auto outcome = run(service->updateNote(1, QStringLiteral("n")));
    const auto transport = errorAs<TransportError>(outcome.error);
    QVERIFY(transport);
    QCOMPARE(transport->code(), QNetworkReply::TooManyRedirectsError);
    QCOMPARE(transport->description(), QStringLiteral("Trop de redirections"));
    // Two requests, to the note path and then the other path. The return to the note path is not
    // sent.
    QCOMPARE(server.requests().size(), 2);
    // The body travelled unchanged through the redirection.
    QCOMPARE(server.requests().at(1).body, server.requests().at(0).body);
}

// Pairs a service URL with a redirection target and whether the target may be followed. Followed:
// the same scheme, host and port, host names that differ only in case, and an http-to-https
// upgrade on the same host with default ports or the same written port. The other rows are
// refused, including another name for the same address, an added user name and another scheme.
void TestServiceTransport::followableRedirects_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("followed");

    const QString service = QStringLiteral("http://www.veltrane.fr/Ajax/Login.php");
    QTest::addRow("same origin") << service << "http://www.veltrane.fr/v2/Login.php" << true;
    // Port 80 written out is the http default, so the origin is unchanged.
    QTest::addRow("explicit default port") << service << "http://www.veltrane.fr:80/x" << true;
    QTest::addRow("https upgrade") << service << "https://www.veltrane.fr/Ajax/Login.php" << true;
    // Port 8080 stays 8080, so this upgrade is followed. The later row that moves to 8443 is
    // refused.
    QTest::addRow("https upgrade, explicit port") << "http://127.0.0.1:8080/a"
                                                  << "https://127.0.0.1:8080/a" << true;
    QTest::addRow("host name in capitals") << service << "http://WWW.veltrane.fr/x" << true;
    QTest::addRow("another host") << service << "http://veltrane.fr/Ajax/Login.php" << false;
    QTest::addRow("another port") << service << "http://www.veltrane.fr:8080/x" << false;
    QTest::addRow("upgrade to another port") << "http://127.0.0.1:8080/a"
                                             << "https://127.0.0.1:8443/a" << false;
    // A move from https down to http is refused.
    QTest::addRow("https to http") << "https://www.veltrane.fr/a"
                                   << "http://www.veltrane.fr/a" << false;
    QTest::addRow("name for the same address") << "http://127.0.0.1:8080/a"
                                               << "http://localhost:8080/a" << false;
    QTest::addRow("user name added") << service << "http://x@www.veltrane.fr/a" << false;
    QTest::addRow("another scheme") << service << "ftp://www.veltrane.fr/a" << false;
}

// Calls the redirect rule directly, without making any request.
void TestServiceTransport::followableRedirects()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, followed);
    QCOMPARE(isFollowableRedirect(QUrl(from), QUrl(to)), followed);
}

QTEST_GUILESS_MAIN(TestServiceTransport)
#include "tst_service_transport.moc"
