#include "StandinHarness.h"

#include <veltrane/BuildConfig.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString Login = QStringLiteral("/Ajax/Login.php");
const QString InfoLogin = QStringLiteral("/Ajax/InfoLogin.php");
const QString Doublon = QStringLiteral("/Ajax/VTReferenceDoublon.php");
const QString Ajout = QStringLiteral("/Ajax/VTReferenceAjout.php");
const QString Groupe = QStringLiteral("/Ajax/VTGroupeLigneAjout.php");
const QString Dovada = QStringLiteral("/Ajax/VTDovadaLigneAjout.php");
const QString Note = QStringLiteral("/Ajax/VTReferenceNoteMaj.php");

QString crossrefPath(const QString &doi)
{
    return QStringLiteral("/works/%1/transform/application/vnd.citationstyles.csl+json").arg(doi);
}


QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray form(const QByteArray &name, const QByteArray &value)
{
    return name + '=' + QUrl::toPercentEncoding(value);
}

QByteArray withToken(const QByteArray &pairs, const QString &token)
{
    return pairs + "&_vtSC=" + token.toUtf8();
}

QByteArray referencePayload(const QJsonObject &csl)
{
    return form("Reference", QJsonDocument(csl).toJson(QJsonDocument::Compact));
}

QJsonObject cslItem(const QString &doi, const QJsonArray &authors, const QJsonValue &year)
{
    QJsonObject csl{{"type", "article-journal"}, {"DOI", doi}, {"title", "Titre"}, {"author", authors}};
    if (!year.isNull())
        csl.insert("issued", QJsonObject{{"date-parts", QJsonArray{QJsonArray{year}}}});
    return csl;
}

QByteArray fixture(const QString &name)
{
    return readFile(QStringLiteral(VELTRANE_TEST_DATA "/../../../tools/standin/fixtures/") + name);
}

} // namespace

class TestStandin : public QObject
{
    Q_OBJECT
private slots:
    void helpDocumentsEveryRouteAndFlag();
    void refusesBadFlags_data();
    void refusesBadFlags();
    void endsCleanlyOnSignal_data();
    void endsCleanlyOnSignal();
    void signIn_data();
    void signIn();
    void sessionInformation();
    void referenceLifecycle();
    void referenceIdentifiers_data();
    void referenceIdentifiers();
    void metadata_data();
    void metadata();
    void manifest_data();
    void manifest();
    void faults_data();
    void faults();
    void heldReplyIsLoggedAtArrival();
    void requestLogHasExactLines();
    void keepAliveAndMalformedRequests();
    void dataDirKeepsStateAcrossRuns();
};

void TestStandin::helpDocumentsEveryRouteAndFlag()
{
    QProcess process;
    process.start(StandinHarness::executable(), {QStringLiteral("--help")});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QString help = QString::fromUtf8(process.readAllStandardOutput());
    for (const char *word :
         {"--port", "--request-log", "--fault", "--account", "--update-version", "--no-update",
          "--data-dir", "listening on http://127.0.0.1:", "demo@veltrane.test", "veltrane",
          "Camille Martin", "delay=MS", "status=CODE", "body=TEXT", "drop", "[login]", "[infologin]",
          "[doublon]", "[ajout]", "[groupe]", "[dovada]", "[note]", "[crossref]", "[resolver]",
          "[manifest]", "[installer]", "10.5555/vt-resolver(2020)-3", "/Extentions/Redezoduv.json"})
        QVERIFY2(help.contains(QString::fromUtf8(word)), word);
}

void TestStandin::refusesBadFlags_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addRow("unknown route") << QStringList{"--fault", "nowhere:drop"} << "unknown route";
    QTest::addRow("unknown kind") << QStringList{"--fault", "login:sleep=3"} << "expected delay=MS";
    QTest::addRow("delay not a number") << QStringList{"--fault", "login:delay=soon"} << "expected";
    QTest::addRow("account without name") << QStringList{"--account", "a@b.c:pw"} << "EMAIL:PASSWORD:NAME";
    QTest::addRow("demo account again")
        << QStringList{"--account", "DEMO@veltrane.test:x:Autre"} << "already taken";
    QTest::addRow("port out of range") << QStringList{"--port", "70000"} << "--port";
}

void TestStandin::refusesBadFlags()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess process;
    process.start(StandinHarness::executable(), arguments);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 2);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(message));
}

void TestStandin::endsCleanlyOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGTERM") << int(SIGTERM);
    QTest::addRow("SIGINT") << int(SIGINT);
}

void TestStandin::endsCleanlyOnSignal()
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

void TestStandin::signIn_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("name"); // empty: refused

    const QByteArray formType = "application/x-www-form-urlencoded";
    QTest::addRow("demo") << QByteArray("email=demo%40veltrane.test&password=veltrane") << formType
                          << "Camille Martin";
    QTest::addRow("e-mail in another case, raw at sign")
        << QByteArray("email=Demo@Veltrane.TEST&password=veltrane") << formType << "Camille Martin";
    QTest::addRow("added account, lower-case escapes")
        << QByteArray("email=l%c3%a9a%40example.org&password=p%2Bw%20d") << formType << "Léa Dubois";
    QTest::addRow("bare plus stays a plus")
        << QByteArray("email=l%C3%A9a%40example.org&password=p+w%20d") << formType << "Léa Dubois";
    QTest::addRow("space is not a plus")
        << QByteArray("email=l%C3%A9a%40example.org&password=p%20w%20d") << formType << "";
    QTest::addRow("wrong password") << QByteArray("email=demo%40veltrane.test&password=Veltrane")
                                    << formType << "";
    QTest::addRow("unknown e-mail") << QByteArray("email=nobody%40veltrane.test&password=veltrane")
                                    << formType << "";
    QTest::addRow("no password") << QByteArray("email=demo%40veltrane.test") << formType << "";
    QTest::addRow("not a form body") << QByteArray("email=demo%40veltrane.test&password=veltrane")
                                     << QByteArray("text/plain") << "";
}

void TestStandin::signIn()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, name);
    StandinHarness standin;
    QVERIFY2(standin.start({"--account", "léa@example.org:p+w d:Léa Dubois"}),
             qPrintable(standin.lastError()));
    const auto reply = standin.post(Login, body, contentType);
    QCOMPARE(reply.status, 200);
    const QJsonObject json = reply.json();
    if (name.isEmpty()) {
        QCOMPARE(json.value("OK"), QJsonValue(false));
        QVERIFY(json.value("MSG").isString() && !json.value("MSG").toString().isEmpty());
        QVERIFY(!json.contains("sessionCon"));
        return;
    }
    QCOMPARE(json.value("OK"), QJsonValue(true));
    QCOMPARE(json.value("prenomNom").toString(), name);
    QVERIFY(json.value("sessionCon").toString().size() >= 16);
    QVERIFY(json.value("nbReferences").isDouble());
    QVERIFY(json.value("nbDovadagraphies").isDouble());
    // Every sign-in opens its own session.
    QVERIFY(standin.post(Login, body, contentType).json().value("sessionCon") != json.value("sessionCon"));
}

void TestStandin::sessionInformation()
{
    StandinHarness standin;
    QVERIFY2(standin.start(), qPrintable(standin.lastError()));
    const QString token = standin.signIn();
    QVERIFY(!token.isEmpty());

    const QJsonObject info = standin.post(InfoLogin, "_vtSC=" + token.toUtf8()).json();
    QCOMPARE(info.value("OK"), QJsonValue(true));
    QCOMPARE(info.value("prenomNom").toString(), QStringLiteral("Camille Martin"));
    QCOMPARE(info.value("nbReferences"), QJsonValue(1)); // the demo account's saved reference
    const QJsonArray groups = info.value("groupes").toArray();
    const QJsonArray dovadas = info.value("dovadagraphies").toArray();
    QCOMPARE(info.value("nbDovadagraphies"), QJsonValue(dovadas.size()));
    QVERIFY(groups.size() >= 2);
    QVERIFY(dovadas.size() >= 2);
    for (const QJsonValue &group : groups) {
        QVERIFY(group.toObject().value("IdGp").isDouble());
        QVERIFY(!group.toObject().value("Titre").toString().isEmpty());
    }
    for (const QJsonValue &dovada : dovadas) {
        QVERIFY(!dovada.toObject().value("IdBi").toString().isEmpty());
        QVERIFY(!dovada.toObject().value("Titre").toString().isEmpty());
    }

    // An unknown or missing token: a failure flag, and none of the arrays.
    for (const QByteArray &body : {QByteArray("_vtSC=0123456789abcdef"), QByteArray("_vtSC="), QByteArray()}) {
        const QJsonObject expired = standin.post(InfoLogin, body).json();
        QCOMPARE(expired.value("OK"), QJsonValue(false));
        QVERIFY(!expired.value("MSG").toString().isEmpty());
        QVERIFY(!expired.contains("groupes") && !expired.contains("dovadagraphies"));
        QVERIFY(!expired.contains("prenomNom"));
    }
}

void TestStandin::referenceLifecycle()
{
    StandinHarness standin;
    QVERIFY2(standin.start({"--account", "autre@veltrane.test:secret:Autre Compte"}),
             qPrintable(standin.lastError()));
    const QString token = standin.signIn();
    const QJsonObject info = standin.post(InfoLogin, "_vtSC=" + token.toUtf8()).json();
    const QString groupId = QString::number(info.value("groupes").toArray().at(1).toObject().value("IdGp").toInteger());
    const QString dovadaId = info.value("dovadagraphies").toArray().at(0).toObject().value("IdBi").toString();
    const QByteArray doiQuery = form("Reference", R"({"DOI":"10.1000/vt.2021.001"})");

    QCOMPARE(standin.post(Doublon, withToken(doiQuery, token)).json().value("existe"), QJsonValue(false));

    const QJsonObject csl = QJsonDocument::fromJson(fixture("crossref/martin-2021.json")).object();
    const QJsonObject saved = standin.post(Ajout, withToken(referencePayload(csl), token)).json();
    QCOMPARE(saved.value("OK"), QJsonValue(true));
    QCOMPARE(saved.value("DOUBLON"), QJsonValue(false));
    QCOMPARE(saved.value("IDENT").toString(), QStringLiteral("Martin2021a"));
    QVERIFY(saved.value("ID").isDouble());
    const qint64 id = saved.value("ID").toInteger();

    // The DOI is now known, in any case; saving it again is refused as a duplicate.
    const QJsonObject existing = standin.post(Doublon, withToken(form("Reference", R"({"DOI":"10.1000/VT.2021.001"})"), token)).json();
    QCOMPARE(existing.value("existe"), QJsonValue(true));
    QCOMPARE(existing.value("IdRef").toInteger(), id);
    const QJsonObject again = standin.post(Ajout, withToken(referencePayload(csl), token)).json();
    QCOMPARE(again.value("OK"), QJsonValue(false));
    QCOMPARE(again.value("DOUBLON"), QJsonValue(true));
    QVERIFY(!again.value("MSG").toString().isEmpty());

    // Counts follow the saved references.
    const QJsonObject after = standin.post(InfoLogin, "_vtSC=" + token.toUtf8()).json();
    QCOMPARE(after.value("nbReferences").toInteger(), info.value("nbReferences").toInteger() + 1);

    const QByteArray idPair = "IdRef=" + QByteArray::number(id);
    QCOMPARE(standin.post(Groupe, withToken(idPair + "&IdGps=" + groupId.toUtf8(), token)).json().value("OK"), QJsonValue(true));
    QCOMPARE(standin.post(Groupe, withToken(idPair + "&IdGps=999999", token)).json().value("OK"), QJsonValue(false));
    const QJsonObject line = standin.post(Dovada, withToken(idPair + "&IdBi=" + dovadaId.toUtf8(), token)).json();
    QCOMPARE(line.value("OK"), QJsonValue(true));
    QVERIFY(line.value("IdBiL").isDouble());
    QCOMPARE(standin.post(Dovada, withToken("IdRef=424242&IdBi=" + dovadaId.toUtf8(), token)).json().value("OK"), QJsonValue(false));

    const QJsonObject note = standin.post(Note, withToken(idPair + "&Note=%C3%A9t%c3%a9+1%2B1%20%3D%202%26%25zz", token)).json();
    QCOMPARE(note.value("OK"), QJsonValue(true));
    QCOMPARE(note.value("Note").toString(), QStringLiteral("été+1+1 = 2&%zz"));
    QCOMPARE(standin.post(Note, withToken(idPair + "&Note=", token)).json().value("Note").toString(), QString());

    // Without a session, and from another account, the reference is out of reach.
    for (const QByteArray &body : {idPair + "&Note=x", withToken(idPair + "&Note=x", "nope")})
        QCOMPARE(standin.post(Note, body).json().value("OK"), QJsonValue(false));
    const QString other = standin.signIn("autre@veltrane.test", "secret");
    QCOMPARE(standin.post(Doublon, withToken(doiQuery, other)).json().value("existe"), QJsonValue(false));
    QCOMPARE(standin.post(Note, withToken(idPair + "&Note=x", other)).json().value("OK"), QJsonValue(false));

    // A save that is not one JSON object is refused, and nothing is counted.
    const QJsonObject wrapped = standin.post(Ajout, withToken(form("Reference", "[{}]"), token)).json();
    QCOMPARE(wrapped.value("OK"), QJsonValue(false));
    QCOMPARE(standin.post(InfoLogin, "_vtSC=" + token.toUtf8()).json().value("nbReferences"), after.value("nbReferences"));
}

void TestStandin::referenceIdentifiers_data()
{
    QTest::addColumn<QJsonArray>("authors");
    QTest::addColumn<QJsonValue>("year");
    QTest::addColumn<QStringList>("idents"); // for three saves of such references

    const auto person = [](const char *family) { return QJsonObject{{"family", family}, {"given", "A."}}; };
    QTest::addRow("family and year") << QJsonArray{person("Martin")} << QJsonValue(2021)
                                     << QStringList{"Martin2021b", "Martin2021c", "Martin2021d"};
    QTest::addRow("accents and hyphen folded")
        << QJsonArray{person("Dupré-Lévêque")} << QJsonValue(2019)
        << QStringList{"DupreLeveque2019a", "DupreLeveque2019b", "DupreLeveque2019c"};
    QTest::addRow("literal name, no year")
        << QJsonArray{QJsonObject{{"literal", "Collectif Dovada"}}} << QJsonValue()
        << QStringList{"CollectifDovadasda", "CollectifDovadasdb", "CollectifDovadasdc"};
    QTest::addRow("no author") << QJsonArray{} << QJsonValue(2020)
                               << QStringList{"Anonyme2020a", "Anonyme2020b", "Anonyme2020c"};
}

void TestStandin::referenceIdentifiers()
{
    QFETCH(QJsonArray, authors);
    QFETCH(QJsonValue, year);
    QFETCH(QStringList, idents);
    StandinHarness standin;
    QVERIFY2(standin.start(), qPrintable(standin.lastError()));
    const QString token = standin.signIn();
    // One Martin 2021 is saved first in every row, so the Martin row continues at "b".
    QVERIFY(standin.post(Ajout, withToken(referencePayload(cslItem("10.9/first", {QJsonObject{{"family", "Martin"}}}, 2021)), token)).json().value("OK").toBool());
    for (int i = 0; i < idents.size(); ++i) {
        const QJsonObject csl = cslItem(QStringLiteral("10.9/x%1").arg(i), authors, year);
        QCOMPARE(standin.post(Ajout, withToken(referencePayload(csl), token)).json().value("IDENT").toString(), idents[i]);
    }
}

void TestStandin::metadata_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("accept");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // empty: anything but a CSL record

    const QByteArray csl = "application/vnd.citationstyles.csl+json";
    const QByteArray martin = fixture("crossref/martin-2021.json");
    const QByteArray collectif = fixture("crossref/collectif-2019.json");
    const QByteArray lopez = fixture("resolver-only/lopez-2020.json");
    QVERIFY(!martin.isEmpty() && !collectif.isEmpty() && !lopez.isEmpty());
    QTest::addRow("crossref") << crossrefPath("10.1000/vt.2021.001") << QByteArray() << 200 << martin;
    QTest::addRow("crossref, DOI in another case") << crossrefPath("10.1000/VT.2019.014") << QByteArray() << 200 << collectif;
    QTest::addRow("crossref, resolver-only DOI") << crossrefPath("10.5555/vt-resolver(2020)-3") << QByteArray() << 404 << QByteArray();
    QTest::addRow("crossref, unknown DOI") << crossrefPath("10.1000/nothing") << QByteArray() << 404 << QByteArray();
    QTest::addRow("resolver") << "/10.1000/vt.2021.001" << csl << 200 << martin;
    QTest::addRow("resolver-only DOI") << "/10.5555/vt-resolver(2020)-3" << csl << 200 << lopez;
    QTest::addRow("resolver, escaped DOI") << "/10.5555%2Fvt-resolver%282020%29-3" << csl << 200 << lopez;
    QTest::addRow("resolver without negotiation") << "/10.5555/vt-resolver(2020)-3" << QByteArray("text/html") << 200 << QByteArray();
    QTest::addRow("resolver, unknown DOI") << "/10.1000/nothing" << csl << 404 << QByteArray();
}

void TestStandin::metadata()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, accept);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    StandinHarness standin;
    QVERIFY2(standin.start(), qPrintable(standin.lastError()));
    const auto reply = standin.get(path, accept);
    QCOMPARE(reply.status, status);
    if (!body.isEmpty()) {
        QCOMPARE(reply.body, body);
        QCOMPARE(reply.contentType, QByteArray("application/vnd.citationstyles.csl+json"));
    } else {
        QVERIFY(!reply.contentType.contains("csl+json"));
    }
}

void TestStandin::manifest_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QJsonValue>("notes");
    QTest::addRow("default") << QStringList{} << "99.0.0"
                             << QJsonValue("Corrections et améliorations de la fenêtre d'import.");
    QTest::addRow("no update") << QStringList{"--no-update"}
                               << QString::fromLatin1(veltrane::build::ProjectVersion) << QJsonValue("Corrections et améliorations de la fenêtre d'import.");
    QTest::addRow("chosen version, no notes") << QStringList{"--update-version", "1.2b.3", "--update-notes", ""}
                                              << "1.2b.3" << QJsonValue(QJsonValue::Null);
}

void TestStandin::manifest()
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
    const auto download = standin.get(installer.path(QUrl::FullyEncoded));
    QCOMPARE(download.status, 200);
    QVERIFY(download.body.contains(version.toUtf8()));
}

void TestStandin::faults_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // empty: the route's normal JSON object reply

    using E = QNetworkReply::NetworkError;
    const QString cr = crossrefPath("10.1000/vt.2021.001");
    QTest::addRow("status keeps the body") << QStringList{"infologin:status=500"} << InfoLogin << E::InternalServerError << 500 << QByteArray();
    QTest::addRow("body") << QStringList{"login:body=<html>oops"} << Login << E::NoError << 200 << QByteArray("<html>oops");
    QTest::addRow("empty body") << QStringList{"crossref:body="} << cr << E::NoError << 200 << QByteArray("");
    QTest::addRow("bytes that are not UTF-8") << QStringList{"crossref:body={\"t\":\"\\xff\\xFE\\u00e9\"}"} << cr << E::NoError << 200 << QByteArray("{\"t\":\"\xff\xfe\\u00e9\"}");
    QTest::addRow("status and body combine") << QStringList{"note:status=503", "note:body=[1,2]"} << Note << E::ServiceUnavailableError << 503 << QByteArray("[1,2]");
    QTest::addRow("short delay still answers") << QStringList{"login:delay=150"} << Login << E::NoError << 200 << QByteArray();
    QTest::addRow("drop") << QStringList{"dovada:drop"} << Dovada << E::RemoteHostClosedError << 0 << QByteArray();
    QTest::addRow("delay then drop") << QStringList{"ajout:delay=100", "ajout:drop"} << Ajout << E::RemoteHostClosedError << 0 << QByteArray();
    QTest::addRow("another route is untouched") << QStringList{"infologin:drop", "crossref:status=500"} << Login << E::NoError << 200 << QByteArray();
}

void TestStandin::faults()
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
    const auto reply = path.startsWith(u"/works/") ? standin.get(path) : standin.post(path, request);
    QCOMPARE(reply.error, error);
    QCOMPARE(reply.status, status);
    if (status == 0)
        return;
    if (body.isNull())
        QVERIFY(QJsonDocument::fromJson(reply.body).isObject());
    else
        QCOMPARE(reply.body, body);
}

void TestStandin::heldReplyIsLoggedAtArrival()
{
    QTemporaryDir dir;
    const QString log = dir.filePath("requests.log");
    StandinHarness standin;
    QVERIFY2(standin.start({"--request-log", log, "--fault", "infologin:delay=600000"}),
             qPrintable(standin.lastError()));
    QNetworkReply *held = standin.sendPost(InfoLogin, "_vtSC=abc");
    QTRY_COMPARE_WITH_TIMEOUT(readFile(log), QByteArray("POST /Ajax/InfoLogin.php _vtSC=abc\n"), 20000);
    // While that reply is held, other requests are answered.
    QCOMPARE(standin.get(crossrefPath("10.1000/vt.2021.001")).status, 200);
    QCOMPARE(standin.post(Login, "").status, 200);
    QVERIFY(!held->isFinished());
    held->abort();
    held->deleteLater();
}

void TestStandin::requestLogHasExactLines()
{
    QTemporaryDir dir;
    const QString log = dir.filePath("requests.log");
    StandinHarness standin;
    QVERIFY2(standin.start({"--request-log", log}), qPrintable(standin.lastError()));
    standin.post(Login, "email=demo%40veltrane.test&password=a+b%2Bc");
    standin.get(crossrefPath("10.5555/vt-resolver(2020)-3"));
    standin.get(QStringLiteral("/10.5555/vt-resolver(2020)-3?x=1"), "application/vnd.citationstyles.csl+json");
    standin.post(Note, "IdRef=7&Note=%E2%82%AC&_vtSC=t");
    QCOMPARE(readFile(log),
             QByteArray("POST /Ajax/Login.php email=demo%40veltrane.test&password=a+b%2Bc\n"
                        "GET /works/10.5555/vt-resolver(2020)-3/transform/application/vnd.citationstyles.csl+json \n"
                        "GET /10.5555/vt-resolver(2020)-3?x=1 \n"
                        "POST /Ajax/VTReferenceNoteMaj.php IdRef=7&Note=%E2%82%AC&_vtSC=t\n"));
}

void TestStandin::keepAliveAndMalformedRequests()
{
    StandinHarness standin;
    QVERIFY2(standin.start(), qPrintable(standin.lastError()));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(standin.url("/").port()));
    QVERIFY(socket.waitForConnected(20000));
    const QByteArray body = "email=demo%40veltrane.test&password=veltrane";
    const QByteArray post = "POST /Ajax/Login.php HTTP/1.1\r\nHost: x\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\n\r\n";
    // Two pipelined requests, then one whose body follows the interim 100 Continue.
    socket.write(post + body + "GET /Extentions/Redezoduv.json HTTP/1.1\r\nHost: x\r\n\r\n");
    socket.write("POST /Ajax/Login.php HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n");
    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).contains("100 Continue"), 20000);
    socket.write(body);
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).count("HTTP/1.1 200 OK") == 3, 20000);
    QCOMPARE(received.count("\"sessionCon\""), 2);
    QVERIFY(received.contains("\"version\""));
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);

    socket.write("NONSENSE\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).contains("HTTP/1.1 400 Bad Request"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 20000);
}

void TestStandin::dataDirKeepsStateAcrossRuns()
{
    QTemporaryDir dir;
    const QStringList arguments{"--data-dir", dir.filePath("state"), "--account", "autre@veltrane.test:secret:Autre Compte"};
    const QJsonObject csl = QJsonDocument::fromJson(fixture("crossref/martin-2021.json")).object();
    QString token;
    {
        StandinHarness first;
        QVERIFY2(first.start(arguments), qPrintable(first.lastError()));
        token = first.signIn();
        QCOMPARE(first.post(Ajout, withToken(referencePayload(csl), token)).json().value("IDENT").toString(), QStringLiteral("Martin2021a"));
        QVERIFY(!first.signIn("autre@veltrane.test", "secret").isEmpty());
    }
    QVERIFY(QFileInfo(dir.filePath("state/standin-state.json")).permissions()
            == (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser));
    {
        // The same flags again, the same session, the saved reference and its identifier sequence.
        StandinHarness second;
        QVERIFY2(second.start(arguments), qPrintable(second.lastError()));
        const QJsonObject info = second.post(InfoLogin, "_vtSC=" + token.toUtf8()).json();
        QCOMPARE(info.value("OK"), QJsonValue(true));
        QCOMPARE(info.value("nbReferences"), QJsonValue(2));
        QCOMPARE(second.post(Ajout, withToken(referencePayload(csl), token)).json().value("DOUBLON"), QJsonValue(true));
        QJsonObject other = csl;
        other.insert("DOI", "10.1000/vt.2021.002");
        QCOMPARE(second.post(Ajout, withToken(referencePayload(other), token)).json().value("IDENT").toString(), QStringLiteral("Martin2021b"));
        QVERIFY(!second.signIn("autre@veltrane.test", "secret").isEmpty());
    }

    // A state file that cannot be read stops the start rather than being replaced.
    QFile file(dir.filePath("state/standin-state.json"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write("{broken") > 0);
    file.close();
    StandinHarness broken;
    QVERIFY(!broken.start(arguments));
    QTRY_COMPARE_WITH_TIMEOUT(broken.process().state(), QProcess::NotRunning, 20000);
    QCOMPARE(broken.process().exitCode(), 2);
    QVERIFY(broken.lastError().contains("not a state file"));
    QCOMPARE(readFile(file.fileName()), QByteArray("{broken"));
}

QTEST_GUILESS_MAIN(TestStandin)
#include "tst_standin.moc"
