#include "StandinHarness.h"
#include "StandinTestData.h"

#include "HttpMessage.h"

#include <veltrane/BuildConfig.h>

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace standin_test;

class TestStandinHttp : public QObject
{
    Q_OBJECT
private slots:
    void helpDocumentsEveryRouteAndFlag();
    void refusesBadFlags_data();
    void refusesBadFlags();
    void endsCleanlyOnSignal_data();
    void endsCleanlyOnSignal();
    void metadata_data();
    void metadata();
    void manifest_data();
    void manifest();
    void faults_data();
    void faults();
    void generatedInstaller_data();
    void generatedInstaller();
    void stalledBodyStaysOpen();
    void heldReplyIsLoggedAtArrival();
    void requestLogHasExactLines();
    void keepAliveAndMalformedRequests();
};

void TestStandinHttp::helpDocumentsEveryRouteAndFlag()
{
    QProcess process;
    process.start(StandinHarness::executable(), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    // Each listed flag, route tag, fault syntax and path must appear somewhere in standard output;
    // QVERIFY2 names the first word that is missing.
    for (const char *word : {"--port",
                             "--request-log",
                             "--fault",
                             "--account",
                             "--update-version",
                             "--no-update",
                             "--data-dir",
                             "listening on http://127.0.0.1:",
                             "demo@veltrane.test",
                             "veltrane",
                             "Camille Martin",
                             "delay=MS",
                             "status=CODE",
                             "body=TEXT",
                             "redirect=CODE[@HOST]",
                             "/moved<path>",
                             "--tls-cert",
                             "--tls-key",
                             "--tls-alpn",
                             "https://",
                             "drop",
                             "cut=BYTES",
                             "stall=BYTES",
                             "--installer-size",
                             "[login]",
                             "[infologin]",
                             "[doublon]",
                             "[ajout]",
                             "[groupe]",
                             "[dovada]",
                             "[note]",
                             "[crossref]",
                             "[resolver]",
                             "[manifest]",
                             "[installer]",
                             "10.5555/vt-resolver(2020)-3",
                             "/Extentions/Redezoduv.json"})
        QVERIFY2(help.contains(QString::fromUtf8(word)), word);
}

void TestStandinHttp::refusesBadFlags_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // A row's message only has to appear as a substring of standard error.
    QTest::addRow("unknown route") << QStringList{"--fault", "nowhere:drop"} << "unknown route";
    QTest::addRow("unknown kind") << QStringList{"--fault", "login:sleep=3"} << "expected delay=MS";
    QTest::addRow("delay not a number") << QStringList{"--fault", "login:delay=soon"} << "expected";
    QTest::addRow("account without name")
        << QStringList{"--account", "a@b.c:pw"} << "EMAIL:PASSWORD:NAME";
    // The built-in account's e-mail written in another case still counts as taken, so e-mails are
    // compared without regard to case.
    QTest::addRow("demo account again")
        << QStringList{"--account", "DEMO@veltrane.test:x:Autre"} << "already taken";
    // Request numbers count from 1, so #0 is refused, while faults_data shows #01 accepted as #1.
    QTest::addRow("request number zero")
        << QStringList{"--fault", "ajout#0:drop"} << "ROUTE#N with N from 1";
    QTest::addRow("request number not a number")
        << QStringList{"--fault", "ajout#first:drop"} << "ROUTE#N with N from 1";
    // 70000 is larger than the largest TCP port, 65535.
    QTest::addRow("port out of range") << QStringList{"--port", "70000"} << "--port";
    QTest::addRow("cut without a length") << QStringList{"--fault", "installer:cut"} << "cut=BYTES";
    QTest::addRow("negative stall") << QStringList{"--fault", "installer:stall=-1"} << "expected";
    QTest::addRow("installer size not a number")
        << QStringList{"--installer-size", "big"} << "--installer-size";
    // A redirect status must be in the 3xx range, and an @ must be followed by a host.
    QTest::addRow("redirect to a status that is not 3xx")
        << QStringList{"--fault", "ajout:redirect=200"} << "redirect=CODE[@HOST]";
    QTest::addRow("redirect without a host after @")
        << QStringList{"--fault", "ajout:redirect=307@"} << "redirect=CODE[@HOST]";
    // The certificate and key must be given together, a missing PEM file is refused at start, and
    // --tls-alpn needs both of them.
    QTest::addRow("certificate without key")
        << QStringList{"--tls-cert", "cert.pem"} << "--tls-cert and --tls-key go together";
    QTest::addRow("missing certificate")
        << QStringList{"--tls-cert", "/nonexistent/cert.pem", "--tls-key", "/nonexistent/key.pem"}
        << "no PEM certificate";
    QTest::addRow("protocols without TLS")
        << QStringList{"--tls-alpn", "h2"} << "--tls-alpn needs --tls-cert and --tls-key";
}

void TestStandinHttp::refusesBadFlags()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess process;
    process.start(StandinHarness::executable(), arguments);
    QVERIFY(process.waitForFinished(20000));
    // Exit code 2 marks a refused command line, and in that case nothing may be written to
    // standard output.
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(message));
}

void TestStandinHttp::endsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGTERM") << int(SIGTERM);
    QTest::addRow("SIGINT") << int(SIGINT);
}

void TestStandinHttp::endsCleanlyOnSignal()
{
    QFETCH(int, signal);
    StandinHarness standin;
    QVERIFY2(standin.start(), qPrintable(standin.lastError()));
    // A request first, so the signal arrives while connections are open.
    QVERIFY(!standin.signIn().isEmpty());
    ::kill(pid_t(standin.process().processId()), signal);
    QVERIFY(standin.process().waitForFinished(20000));
    QCOMPARE(standin.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(standin.process().exitCode(), 0);
}

void TestStandinHttp::metadata_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // empty: anything but a CSL record

    const QByteArray csl = "application/vnd.citationstyles.csl+json";
    const QByteArray martin = fixture("crossref/martin-2021.json");
    const QByteArray collectif = fixture("crossref/collectif-2019.json");
    const QByteArray lopez = fixture("resolver-only/lopez-2020.json");
    // An empty fixture would turn the body checks below into not-CSL checks, so all three fixtures
    // must have loaded.
    QVERIFY(!martin.isEmpty() && !collectif.isEmpty() && !lopez.isEmpty());
    QTest::addRow("crossref") << crossrefPath("10.1000/vt.2021.001") << QByteArray() << 200
                              << martin;
    // The crossref route finds a DOI regardless of letter case.
    QTest::addRow("crossref, DOI in another case")
        << crossrefPath("10.1000/VT.2019.014") << QByteArray() << 200 << collectif;
    // A DOI that only the resolver knows gives 404 on the crossref route.
    QTest::addRow("crossref, resolver-only DOI")
        << crossrefPath("10.5555/vt-resolver(2020)-3") << QByteArray() << 404 << QByteArray();
    QTest::addRow("crossref, unknown DOI")
        << crossrefPath("10.1000/nothing") << QByteArray() << 404 << QByteArray();
    // On the resolver route the path is just the DOI, and the reply is CSL only when Accept asks
    // for it.
    QTest::addRow("resolver") << "/10.1000/vt.2021.001" << csl << 200 << martin;
    QTest::addRow("resolver-only DOI") << "/10.5555/vt-resolver(2020)-3" << csl << 200 << lopez;
    // %2F, %28 and %29 decode to the slash and the parentheses before lookup, giving the same
    // record as the row above.
    QTest::addRow("resolver, escaped DOI")
        << "/10.5555%2Fvt-resolver%282020%29-3" << csl << 200 << lopez;
    // With an HTML Accept header the DOI still answers 200, but not with CSL.
    QTest::addRow("resolver without negotiation")
        << "/10.5555/vt-resolver(2020)-3" << QByteArray("text/html") << 200 << QByteArray();
    QTest::addRow("resolver, unknown DOI") << "/10.1000/nothing" << csl << 404 << QByteArray();
}

void TestStandinHttp::metadata()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, accept);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    StandinHarness standin;
    QVERIFY2(standin.start(), qPrintable(standin.lastError()));
    const auto reply = standin.get(path, accept);
    QCOMPARE(reply.status, status);
    // A non-empty expected body must match the fixture byte for byte and carry exactly the CSL
    // content type; otherwise the reply only has to lack that type.
    if (!body.isEmpty()) {
        QCOMPARE(reply.body, body);
        QCOMPARE(reply.contentType, QByteArray("application/vnd.citationstyles.csl+json"));
    } else {
        QVERIFY(!reply.contentType.contains("csl+json"));
    }
}

void TestStandinHttp::manifest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QJsonValue>("notes");
    // The default manifest offers 99.0.0 with these notes.
    QTest::addRow("default") << QStringList{} << "99.0.0"
                             << QJsonValue("Corrections et améliorations de la fenêtre d'import.");
    // --no-update makes the manifest offer the build's own version and keeps the default notes.
    QTest::addRow("no update") << QStringList{"--no-update"}
                               << QString::fromLatin1(veltrane::build::ProjectVersion)
                               << QJsonValue(
                                      "Corrections et améliorations de la fenêtre d'import.");
    // An arbitrary version string is passed through unchanged, and empty notes come back as JSON
    // null rather than as an empty string.
    QTest::addRow("chosen version, no notes")
        << QStringList{"--update-version", "1.2b.3", "--update-notes", ""} << "1.2b.3"
        << QJsonValue(QJsonValue::Null);
}

void TestStandinHttp::manifest()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, version);
    QFETCH(QJsonValue, notes);
    StandinHarness standin;
    QVERIFY2(standin.start(arguments), qPrintable(standin.lastError()));
    const auto reply = standin.get(QStringLiteral("/Extentions/Redezoduv.json"));
    QCOMPARE(reply.status, 200);
    const QJsonObject manifest = reply.json();
    QCOMPARE(manifest.value("version").toString(), version);
    QCOMPARE(manifest.value("notes"), notes);
    const QUrl installer(manifest.value("url").toString());
    QCOMPARE(installer.host(), standin.url("/").host());
    QCOMPARE(installer.port(), standin.url("/").port());
    QVERIFY(installer.path().endsWith(QStringLiteral(".AppImage")));
    // The path is requested fully encoded so that any escapes in it reach the server as they are.
    const auto download = standin.get(installer.path(QUrl::FullyEncoded));
    QCOMPARE(download.status, 200);
    // The generated installer contains the offered version string.
    QVERIFY(download.body.contains(version.toUtf8()));
}

void TestStandinHttp::faults_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // empty: the route's normal JSON object reply

    using E = QNetworkReply::NetworkError;
    const QString cr = crossrefPath("10.1000/vt.2021.001");
    // A status fault alone keeps the route's normal JSON body, so the expected body is null.
    QTest::addRow("status keeps the body") << QStringList{"infologin:status=500"} << InfoLogin
                                           << E::InternalServerError << 500 << QByteArray();
    QTest::addRow("body") << QStringList{"login:body=<html>oops"} << Login << E::NoError << 200
                          << QByteArray("<html>oops");
    // QByteArray("") is empty but not null, so faults() expects exactly no body here, whereas
    // QByteArray() is null and stands for the normal reply.
    QTest::addRow("empty body") << QStringList{"crossref:body="} << cr << E::NoError << 200
                                << QByteArray("");
    QTest::addRow("bytes that are not UTF-8")
        << QStringList{"crossref:body={\"t\":\"\\xff\\xFE\\u00e9\"}"} << cr << E::NoError << 200
        << QByteArray("{\"t\":\"\xff\xfe\\u00e9\"}");
    // Two faults on one route stack, so the status and the body both apply.
    QTest::addRow("status and body combine")
        << QStringList{"note:status=503", "note:body=[1,2]"} << Note << E::ServiceUnavailableError
        << 503 << QByteArray("[1,2]");
    // A delay only postpones the normal reply.
    QTest::addRow("short delay still answers")
        << QStringList{"login:delay=150"} << Login << E::NoError << 200 << QByteArray();
    // drop closes the connection without a reply, which Qt reports as RemoteHostClosedError with
    // status 0.
    QTest::addRow("drop") << QStringList{"dovada:drop"} << Dovada << E::RemoteHostClosedError << 0
                          << QByteArray();
    QTest::addRow("drop on a GET")
        << QStringList{"crossref:drop"} << cr << E::RemoteHostClosedError << 0 << QByteArray();
    // A delay on the same route does not prevent the drop.
    QTest::addRow("delay then drop") << QStringList{"ajout:delay=100", "ajout:drop"} << Ajout
                                     << E::RemoteHostClosedError << 0 << QByteArray();
    // ROUTE#N limits a fault to the Nth request on that route, counting from 1.
    QTest::addRow("the first request of the route")
        << QStringList{"ajout#1:body={\"OK\":false}"} << Ajout << E::NoError << 200
        << QByteArray("{\"OK\":false}");
    QTest::addRow("the first request, written with a leading zero")
        << QStringList{"ajout#01:body={\"OK\":false}"} << Ajout << E::NoError << 200
        << QByteArray("{\"OK\":false}");
    // The fault targets the second request, and only one is sent, so the normal reply arrives.
    QTest::addRow("a later request leaves the first untouched")
        << QStringList{"ajout#2:drop"} << Ajout << E::NoError << 200 << QByteArray();
    // A numbered fault takes precedence over a route-wide fault of the same kind, so 500 wins over
    // 503.
    QTest::addRow("one request's status over the route's")
        << QStringList{"note:status=503", "note#1:status=500"} << Note
        << E::InternalServerError << 500 << QByteArray();
    // Faults on other routes leave the sign-in route alone.
    QTest::addRow("another route is untouched")
        << QStringList{"infologin:drop", "crossref:status=500"} << Login << E::NoError << 200
        << QByteArray();
}

void TestStandinHttp::faults()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, path);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QStringList arguments;
    for (const QString &fault : faults)
        arguments << "--fault" << fault;
    StandinHarness standin;
    QVERIFY2(standin.start(arguments), qPrintable(standin.lastError()));
    const QByteArray request = "email=demo%40veltrane.test&password=veltrane";
    // Paths under /works/ are fetched with GET; every other route is sent the same sign-in form
    // body by POST, and only the shape of its reply is checked.
    const auto reply =
        path.startsWith(u"/works/") ? standin.get(path) : standin.post(path, request);
    QCOMPARE(reply.error, error);
    QCOMPARE(reply.status, status);
    // A dropped connection leaves no status and no body to check.
    if (status == 0)
        return;
    // A null expected body means any JSON object, which is the route's normal reply; anything
    // else, including the empty row, must match exactly.
    if (body.isNull())
        QVERIFY(QJsonDocument::fromJson(reply.body).isObject());
    else
        QCOMPARE(reply.body, body);
}

void TestStandinHttp::generatedInstaller_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<qint64>("received"); // -1: not checked (Qt may keep a partial body)

    using E = QNetworkReply::NetworkError;
    // 3 * 1024 * 1024 + 17 = 3,145,745 bytes.
    const qint64 size = 3 * 1024 * 1024 + 17;
    const QStringList sized{"--installer-size", QString::number(size)};
    QTest::addRow("whole") << sized << E::NoError << size;
    QTest::addRow("empty") << QStringList{"--installer-size", "0"} << E::NoError << qint64(0);
    // The connection is closed after 1,000,000 body bytes, well short of the declared size, so the
    // reply ends in RemoteHostClosedError.
    QTest::addRow("cut mid-body") << sized + QStringList{"--fault", "installer:cut=1000000"}
                                  << E::RemoteHostClosedError << qint64(-1);
    // A body fault sends its six bytes, "<html>", in place of the generated installer.
    QTest::addRow("body fault replaces the generated bytes")
        << sized + QStringList{"--fault", "installer:body=<html>"} << E::NoError << qint64(6);
}

void TestStandinHttp::generatedInstaller()
{
    QFETCH(QStringList, arguments);
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(qint64, received);
    StandinHarness standin;
    QVERIFY2(standin.start(arguments), qPrintable(standin.lastError()));
    const QUrl installer(standin.get(QStringLiteral("/Extentions/Redezoduv.json"))
                             .json()
                             .value("url")
                             .toString());
    const auto reply = standin.get(installer.path(QUrl::FullyEncoded));
    QCOMPARE(reply.error, error);
    // The status is 200 in every row, including the cut one, because the headers were already sent
    // before the body was cut.
    QCOMPARE(reply.status, 200);
    if (received < 0)
        return;
    QCOMPARE(reply.body.size(), received);
    // Generated content is compared with generatedBody for the same length, and the body fault's
    // reply starts with '<' and is skipped; the empty row compares zero bytes.
    if (!reply.body.startsWith('<'))
        QVERIFY(reply.body == veltrane::generatedBody(0, received));
}

void TestStandinHttp::stalledBodyStaysOpen()
{
    StandinHarness standin;
    QVERIFY2(standin.start({"--installer-size", "5000000", "--fault", "installer:stall=70000"}),
             qPrintable(standin.lastError()));
    const QUrl installer(standin.get(QStringLiteral("/Extentions/Redezoduv.json"))
                             .json()
                             .value("url")
                             .toString());
    // The request goes through its own QNetworkAccessManager so that the test holds the unfinished
    // reply and can poll it.
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(installer));
    // Qt reports download progress at most every 100 ms, so a reply that stops early may never
    // report it; the buffered bytes are the measure.
    QTRY_COMPARE_WITH_TIMEOUT(reply->bytesAvailable(), qint64(70000), 20000);
    // Content-Length still gives the full declared size, not the amount sent before the stall.
    QCOMPARE(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), qint64(5000000));
    QVERIFY(!reply->isFinished());
    // The held connection does not stop the stand-in answering others.
    QCOMPARE(standin.get(QStringLiteral("/Extentions/Redezoduv.json")).status, 200);
    QVERIFY(!reply->isFinished());
    // The 70,000 bytes received are the start of the generated content.
    QVERIFY(reply->readAll() == veltrane::generatedBody(0, 70000));
    // The reply is aborted before deletion so that the held connection is closed.
    reply->abort();
    delete reply;
}

void TestStandinHttp::heldReplyIsLoggedAtArrival()
{
    QTemporaryDir dir;
    const QString log = dir.filePath("requests.log");
    StandinHarness standin;
    // A delay of 600000 ms holds the reply for ten minutes, far longer than the test runs.
    QVERIFY2(standin.start({"--request-log", log, "--fault", "infologin:delay=600000"}),
             qPrintable(standin.lastError()));
    // The held request is kept as a QNetworkReply so the test can later check that it has not
    // finished.
    QNetworkReply *held = standin.sendPost(InfoLogin, "_vtSC=abc");
    // Each log line is the method, the path, a space and the raw body, and it is written when the
    // request arrives, not when it is answered.
    QTRY_COMPARE_WITH_TIMEOUT(readFile(log), QByteArray("POST /Ajax/InfoLogin.php _vtSC=abc\n"),
                              20000);
    // While that reply is held, other requests are answered.
    QCOMPARE(standin.get(crossrefPath("10.1000/vt.2021.001")).status, 200);
    QCOMPARE(standin.post(Login, "").status, 200);
    // The held reply is still open after the other two requests were answered.
    QVERIFY(!held->isFinished());
    held->abort();
    // The aborted reply is deleted once control returns to the event loop.
    held->deleteLater();
}

void TestStandinHttp::requestLogHasExactLines()
{
    QTemporaryDir dir;
    const QString log = dir.filePath("requests.log");
    StandinHarness standin;
    QVERIFY2(standin.start({"--request-log", log}), qPrintable(standin.lastError()));
    // The body is logged as sent, with + and %2B left undecoded.
    standin.post(Login, "email=demo%40veltrane.test&password=a+b%2Bc");
    standin.get(crossrefPath("10.5555/vt-resolver(2020)-3"));
    standin.get(QStringLiteral("/10.5555/vt-resolver(2020)-3?x=1"),
                "application/vnd.citationstyles.csl+json");
    standin.post(Note, "IdRef=7&Note=%E2%82%AC&_vtSC=t");
    // GET lines keep the separating space with nothing after it, the query string stays in the
    // path, and the lines follow the order in which the requests were made.
    QCOMPARE(readFile(log),
             QByteArray("POST /Ajax/Login.php email=demo%40veltrane.test&password=a+b%2Bc\n"
                        "GET "
                        "/works/10.5555/vt-resolver(2020)-3/transform/application/"
                        "vnd.citationstyles.csl+json \n"
                        "GET /10.5555/vt-resolver(2020)-3?x=1 \n"
                        "POST /Ajax/VTReferenceNoteMaj.php IdRef=7&Note=%E2%82%AC&_vtSC=t\n"));
}

void TestStandinHttp::keepAliveAndMalformedRequests()
{
    StandinHarness standin;
    QVERIFY2(standin.start(), qPrintable(standin.lastError()));
    QTcpSocket socket;
    // A raw socket lets the test write several requests on one connection and read the exact bytes
    // sent back.
    socket.connectToHost(QHostAddress::LocalHost, quint16(standin.url("/").port()));
    QVERIFY(socket.waitForConnected(20000));
    // The body is 44 bytes long, which is the Content-Length both POSTs declare.
    const QByteArray body = "email=demo%40veltrane.test&password=veltrane";
    const QByteArray post = "POST /Ajax/Login.php HTTP/1.1\r\nHost: x\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            QByteArray::number(body.size()) + "\r\n\r\n";
    // Two pipelined requests, then one whose body follows the interim 100 Continue.
    socket.write(post + body + "GET /Extentions/Redezoduv.json HTTP/1.1\r\nHost: x\r\n\r\n");
    // This POST declares its length and asks for 100 Continue, but sends no body yet.
    socket.write("POST /Ajax/Login.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n");
    QByteArray received;
    // received collects everything read so far, because each readAll returns only the new bytes
    // and the answers arrive over several reads.
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).contains("100 Continue"), 20000);
    // The body is written only after the interim response, as a client that waits for it would do.
    socket.write(body);
    // The three final 200 replies are the two sign-ins and the manifest; the interim 100 Continue
    // line does not match this text.
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).count("HTTP/1.1 200 OK") == 3, 20000);
    // Both sign-ins opened a session, and the manifest reply carries its version field.
    QCOMPARE(received.count("\"sessionCon\""), 2);
    QVERIFY(received.contains("\"version\""));
    // The connection is still open after three requests, so it was kept alive between them.
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);

    // This request line has no path and no version, so it is malformed.
    socket.write("NONSENSE\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).contains("HTTP/1.1 400 Bad Request"),
                             20000);
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 20000);
}

QTEST_GUILESS_MAIN(TestStandinHttp)
#include "tst_standin_http.moc"
