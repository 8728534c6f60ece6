// What the client puts on the wire: paths, methods, headers and bodies byte for byte.
#include "ScriptedServer.h"
#include "TestSupport.h"

#include "service/FormEncoding.h"

#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

class TestServiceRequests : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test function, while init below runs before each data row of each
    // test; the tests that hold no token rely on every row starting from a cleared store.
    void initTestCase() { isolateStore(); }
    void init() { clearStore(); }

    void formEncoding_data();
    void formEncoding();
    void bodies_data();
    void bodies();
    void methodAndHeaders();
    void cookiesNeitherSentNorKept();
    void groupsAddedOneAfterAnother();
    void failedGroupLeavesResult();
    void listsWithoutTokenSendNothing();
};

// Each row pairs a string with the exact bytes formEncode must return. The rows expect a space to
// become %20 and never +, + itself to become %2B, the marks in the kept-marks row to pass through
// unchanged, and anything outside ASCII to become its percent-escaped UTF-8 bytes, e.g. é gives
// the two bytes %C3%A9.
void TestServiceRequests::formEncoding_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("encoded");
    QTest::addRow("separators") << QStringLiteral("a b&c=d+e") << QByteArray("a%20b%26c%3Dd%2Be");
    QTest::addRow("kept marks") << QStringLiteral("-._~!$'()*,;:/?@")
                                << QByteArray("-._~!$'()*,;:/?@");
    QTest::addRow("percent and hash") << QStringLiteral("50%#1") << QByteArray("50%25%231");
    QTest::addRow("accented") << QStringLiteral("é") << QByteArray("%C3%A9");
    // One character made of a surrogate pair must come out as a single four-byte UTF-8 sequence,
    // not as two separate halves.
    QTest::addRow("outside the BMP") << QStringLiteral("😀") << QByteArray("%F0%9F%98%80");
    QTest::addRow("brackets and quotes")
        << QStringLiteral("[\"x\"]{}") << QByteArray("%5B%22x%22%5D%7B%7D");
    // Control characters are escaped as well: newline gives %0A and tab gives %09.
    QTest::addRow("line break and tab") << QStringLiteral("a\n\tb") << QByteArray("a%0A%09b");
    // A null QString must give an empty byte array.
    QTest::addRow("empty") << QString() << QByteArray();
    // A lone surrogate must not switch encoding off: its neighbours could forge pairs.
    QTest::addRow("lone surrogate") << (QString(QChar(0xD800)) + QStringLiteral("&_vtSC=x"))
                                    << QByteArray("%EF%BF%BD%26_vtSC%3Dx");
}

// The comparison is byte for byte, so the case of the hex digits matters: every expected escape is
// written in upper case.
void TestServiceRequests::formEncoding()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, encoded);
    QCOMPARE(formEncode(value), encoded);
}

// The operation column chooses the call made in bodies(), and an empty token means none is held.
// text and otherText are the first and second string arguments and number is the id argument. path
// and body are what the single recorded request must carry. Across the rows, the parameters come
// first and _vtSC comes last, and _vtSC appears only when a token is held.
void TestServiceRequests::bodies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("token"); // empty: no token held
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("otherText");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");

    QTest::addRow("login") << "login"
                           << ""
                           << "a b+c@ex.fr"
                           << "pé%#&=" << qint64(0) << "/Ajax/Login.php"
                           << QByteArray("email=a%20b%2Bc@ex.fr&password=p%C3%A9%25%23%26%3D");
    // Sign-in never sends _vtSC, even when a token is already held.
    QTest::addRow("login ignores a held token")
        << "login"
        << "tok"
        << "x@y.fr"
        << "" << qint64(0) << "/Ajax/Login.php" << QByteArray("email=x@y.fr&password=");
    // The token is form-encoded like any other value: / and ? are kept, while the space and + are
    // escaped.
    QTest::addRow("verify") << "verifySession"
                            << "a/b?c d+e"
                            << ""
                            << "" << qint64(0) << "/Ajax/InfoLogin.php"
                            << QByteArray("_vtSC=a/b?c%20d%2Be");
    QTest::addRow("user name") << "fetchUserName"
                               << "tok"
                               << ""
                               << "" << qint64(0) << "/Ajax/InfoLogin.php"
                               << QByteArray("_vtSC=tok");
    QTest::addRow("groups") << "fetchGroups"
                            << "tok=1"
                            << ""
                            << "" << qint64(0) << "/Ajax/InfoLogin.php"
                            << QByteArray("_vtSC=tok%3D1");
    QTest::addRow("dovadagraphies")
        << "fetchDovadagraphies"
        << "tok"
        << ""
        << "" << qint64(0) << "/Ajax/InfoLogin.php" << QByteArray("_vtSC=tok");
    // The DOI is wrapped in a JSON object, {"DOI":"…"}, before the whole object is form-encoded.
    // That is why braces and quotes show as %7B, %22 and %7D while the colon and the parentheses
    // stay literal.
    QTest::addRow("duplicate with token")
        << "checkDuplicate"
        << "t+k"
        << "10.1000/xyz(1)"
        << "" << qint64(0) << "/Ajax/VTReferenceDoublon.php"
        << QByteArray("Reference=%7B%22DOI%22:%2210.1000/xyz(1)%22%7D&_vtSC=t%2Bk");
    QTest::addRow("duplicate without token")
        << "checkDuplicate"
        << ""
        << "10.1/é x"
        << "" << qint64(0) << "/Ajax/VTReferenceDoublon.php"
        << QByteArray("Reference=%7B%22DOI%22:%2210.1/%C3%A9%20x%22%7D");
    // The JSON text is sent as given, with only form escaping, so Ç becomes %C3%87 and & inside
    // the value becomes %26.
    QTest::addRow("save with token")
        << "importReference"
        << "tok"
        << R"({"title":"Ça & co","type":"article-journal"})"
        << "" << qint64(0) << "/Ajax/VTReferenceAjout.php"
        << QByteArray("Reference=%7B%22title%22:%22%C3%87a%20%26%20co%22,%22type%22:%22article-"
                      "journal%22%7D&_vtSC=tok");
    QTest::addRow("save without token") << "importReference"
                                        << ""
                                        << R"({"a":1})"
                                        << "" << qint64(0) << "/Ajax/VTReferenceAjout.php"
                                        << QByteArray("Reference=%7B%22a%22:1%7D");
    QTest::addRow("dovadagraphy line") << "addToDovadagraphy"
                                       << "tok"
                                       << "d 7"
                                       << "" << qint64(42) << "/Ajax/VTDovadaLigneAjout.php"
                                       << QByteArray("IdRef=42&IdBi=d%207&_vtSC=tok");
    // 9000000000 is beyond the 32-bit int range; the body must carry it in full, so the id is not
    // narrowed on the way out.
    QTest::addRow("dovadagraphy line without token")
        << "addToDovadagraphy"
        << ""
        << "7"
        << "" << qint64(9000000000) << "/Ajax/VTDovadaLigneAjout.php"
        << QByteArray("IdRef=9000000000&IdBi=7");
    // The newline becomes %0A and the kept marks stay literal, matching the formEncoding rows.
    QTest::addRow("note") << "updateNote"
                          << "tok"
                          << "l1\nl2 ~!$'()*,;:/?@ é"
                          << "" << qint64(5) << "/Ajax/VTReferenceNoteMaj.php"
                          << QByteArray("IdRef=5&Note=l1%0Al2%20~!$'()*,;:/?@%20%C3%A9&_vtSC=tok");
    // An empty note is still sent as a field with an empty value, "Note=", and is not left out.
    QTest::addRow("empty note without token")
        << "updateNote"
        << ""
        << ""
        << "" << qint64(5) << "/Ajax/VTReferenceNoteMaj.php" << QByteArray("IdRef=5&Note=");
}

// Only the one request matters here: most rows enqueue no reply, so each call may fail. The checks
// accept that failure as long as it is a VeltraError.
void TestServiceRequests::bodies()
{
    QFETCH(QString, operation);
    QFETCH(QString, token);
    QFETCH(QString, text);
    QFETCH(QString, otherText);
    QFETCH(qint64, number);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);

    ScriptedServer server;
    // The token is stored before serviceFor builds the service, because the check below expects
    // the service to report it as held from the start.
    if (!token.isEmpty())
        holdToken(token);
    auto service = serviceFor(server);
    QCOMPARE(service->holdsSessionToken(), !token.isEmpty());

    std::exception_ptr error;
    if (operation == "login") {
        // A failed sign-in keeps the log to this one request.
        server.enqueue(path, ScriptedReply::json(R"({"OK":false})"));
        error = run(service->login(text, otherText)).error;
    } else if (operation == "verifySession") {
        server.enqueue(path, ScriptedReply::raw("not json"));
        error = run(service->verifySession()).error;
    } else if (operation == "fetchUserName") {
        error = run(service->fetchUserName()).error;
    } else if (operation == "fetchGroups") {
        error = run(service->fetchGroups()).error;
    } else if (operation == "fetchDovadagraphies") {
        error = run(service->fetchDovadagraphies()).error;
    } else if (operation == "checkDuplicate") {
        error = run(service->checkDuplicate(text)).error;
    } else if (operation == "importReference") {
        // A group "3" is passed, yet the check below still expects a single request. With nothing
        // enqueued for the save, no group line may follow it.
        error = run(service->importReference(text, {QStringLiteral("3")})).error;
    } else if (operation == "addToDovadagraphy") {
        error = run(service->addToDovadagraphy(number, text)).error;
    } else if (operation == "updateNote") {
        error = run(service->updateNote(number, text)).error;
    } else {
        QFAIL("unknown operation");
    }
    QVERIFY(!error || errorAs<VeltraError>(error));
    // Exactly one request: sign-in and the other calls must not retry or chain a second request
    // here.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().at(0).path, path);
    QCOMPARE(server.requests().at(0).body, body);
}

// Three different endpoints, none with a scripted reply: each request must still be a form-encoded
// POST and carry no Cookie header.
void TestServiceRequests::methodAndHeaders()
{
    ScriptedServer server;
    holdToken(QStringLiteral("tok"));
    auto service = serviceFor(server);
    run(service->updateNote(1, QStringLiteral("n")));
    run(service->fetchGroups());
    run(service->importReference(QStringLiteral("{}"), {}));
    QCOMPARE(server.requests().size(), 3);
    for (const RecordedRequest &request : server.requests()) {
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QVERIFY(!request.hasHeader("Cookie"));
    }
}

// The first reply sets a cookie. Neither the repeated call nor a call to another path may send it
// back, so the client keeps no cookie between requests.
void TestServiceRequests::cookiesNeitherSentNorKept()
{
    ScriptedServer server;
    holdToken(QStringLiteral("tok"));
    auto service = serviceFor(server);
    const QList<QPair<QByteArray, QByteArray>> setCookie{{"Set-Cookie", "PHPSESSID=abc; Path=/"}};
    server.enqueue(QStringLiteral("/Ajax/InfoLogin.php"),
                   ScriptedReply::raw(R"({"OK":true,"prenomNom":"Camille"})", 200, setCookie));
    run(service->fetchUserName());
    run(service->fetchUserName());
    run(service->checkDuplicate(QStringLiteral("10.1/x")));
    QCOMPARE(server.requests().size(), 3);
    for (const RecordedRequest &request : server.requests())
        QVERIFY2(!request.hasHeader("Cookie"), request.header("Cookie").constData());
}

// The save reply gives ID 42 with OK given as the number 1. The group list "5", "", "0", "g 7",
// "5" must produce three group lines: the empty and "0" entries are skipped, the repeated "5" is
// sent again, and the space in "g 7" is escaped.
void TestServiceRequests::groupsAddedOneAfterAnother()
{
    ScriptedServer server;
    holdToken(QStringLiteral("tok"));
    auto service = serviceFor(server);
    const QString groupPath = QStringLiteral("/Ajax/VTGroupeLigneAjout.php");
    server.enqueue(QStringLiteral("/Ajax/VTReferenceAjout.php"),
                   ScriptedReply::json(R"({"OK":1,"ID":42})"));
    // The first group reply is held, so the test can see whether a second group request goes out
    // before this one is answered.
    server.enqueue(groupPath, ScriptedReply::held(R"({"OK":true})"));

    auto pending = start(service->importReference(
        QStringLiteral("{}"), {QStringLiteral("5"), QString(), QStringLiteral("0"),
                               QStringLiteral("g 7"), QStringLiteral("5")}));
    // Waits until the first group request has reached the server and is being held.
    QTRY_COMPARE(server.heldCount(), 1);
    // The next group waits for the first one's reply.
    QCoreApplication::processEvents();
    // Still one group request after spinning the event loop: the groups are sent one after
    // another, not in parallel.
    QCOMPARE(server.requestsTo(groupPath).size(), 1);
    QVERIFY(!pending->done);
    server.releaseHeld();
    QTRY_VERIFY(pending->done);
    QVERIFY(!pending->error);
    // The reference id comes from the save reply's ID field.
    QCOMPARE(pending->value->idRef, std::optional<qint64>(42));

    QList<QByteArray> bodies;
    for (const RecordedRequest &request : server.requestsTo(groupPath))
        bodies.append(request.body);
    QCOMPARE(bodies,
             (QList<QByteArray>{"IdRef=42&IdGps=5&_vtSC=tok", "IdRef=42&IdGps=g%207&_vtSC=tok",
                                "IdRef=42&IdGps=5&_vtSC=tok"}));
}

// No token is held here, so the requests carry no _vtSC. Every request to the group path is
// dropped, because setSticky applies to all of them.
void TestServiceRequests::failedGroupLeavesResult()
{
    ScriptedServer server;
    auto service = serviceFor(server);
    server.enqueue(
        QStringLiteral("/Ajax/VTReferenceAjout.php"),
        ScriptedReply::json(R"({"OK":true,"ID":8,"MSG":"Enregistrée","IDENT":"Dupont2020"})"));
    server.setSticky(QStringLiteral("/Ajax/VTGroupeLigneAjout.php"), ScriptedReply::drop());
    const auto outcome = run(
        service->importReference(QStringLiteral("{}"), {QStringLiteral("1"), QStringLiteral("2")}));
    QVERIFY(!outcome.error);
    const ImportResult expected{true, 8, QStringLiteral("Enregistrée"), false,
                                QStringLiteral("Dupont2020")};
    // The import still reports the saved reference with its message and identifier; the failed
    // group lines change nothing in the result.
    QCOMPARE(*outcome.value, expected);
    // One request per group: a dropped group line is not sent again.
    QCOMPARE(server.requestsTo(QStringLiteral("/Ajax/VTGroupeLigneAjout.php")).size(), 2);
}

// Without a token, both list calls return empty lists. fetchUserName and logout also finish
// without sending anything, so the server records no request at all.
void TestServiceRequests::listsWithoutTokenSendNothing()
{
    ScriptedServer server;
    auto service = serviceFor(server);
    const auto groups = run(service->fetchGroups());
    const auto dovadagraphies = run(service->fetchDovadagraphies());
    run(service->fetchUserName());
    run(service->logout());
    QVERIFY(groups.value->isEmpty());
    QVERIFY(dovadagraphies.value->isEmpty());
    QVERIFY(server.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestServiceRequests)
#include "tst_service_requests.moc"
