// The client against the real stand-in service process.
#include "StandinProcess.h"
#include "TestSupport.h"

#include "service/AccountStore.h"
#include "service/ErrorText.h"
#include "service/LoginStateNotifier.h"

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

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

int countStarting(const QList<QByteArray> &lines, const QByteArray &prefix)
{
    return int(std::count_if(lines.cbegin(), lines.cend(),
                             [&](const QByteArray &line) { return line.startsWith(prefix); }));
}

} // namespace

class ServiceStandinTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        isolateStore();
        if (!StandinProcess::available())
            QSKIP("veltrane-standin is not built");
    }
    void init() { clearStore(); }

    void concurrentFetchesAllInFlight();
    void savesAReferenceEndToEnd();
    void droppedWriteIsSentOnce_data();
    void droppedWriteIsSentOnce();
};

void ServiceStandinTest::concurrentFetchesAllInFlight()
{
    StandinProcess standin;
    QVERIFY(standin.start({QStringLiteral("--fault"), QStringLiteral("crossref:delay=3000"),
                           QStringLiteral("--fault"), QStringLiteral("infologin:delay=3000")}));
    const QString log = standin.requestLogPath();
    VeltraService service(standin.url(), standin.url(), standin.url());
    QVERIFY(!run(service.login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane")))
                 .error);

    const QString doi = QStringLiteral("10.1000/vt.2021.001");
    auto csl = start(service.fetchCSL(doi));
    auto groups = start(service.fetchGroups());
    auto dovadagraphies = start(service.fetchDovadagraphies());

    // The sign-in's own refresh, then the two list fetches, and the Crossref request.
    const QByteArray crossrefLine =
        "GET /works/" + doi.toUtf8() + "/transform/application/vnd.citationstyles.csl+json";
    QTRY_VERIFY(countStarting(logLines(log), "POST /Ajax/InfoLogin.php") == 3 &&
                countStarting(logLines(log), crossrefLine) == 1);
    QVERIFY(!csl->done);
    QVERIFY(!groups->done);
    QVERIFY(!dovadagraphies->done);

    QTRY_VERIFY_WITH_TIMEOUT(csl->done && groups->done && dovadagraphies->done, 30000);
    QVERIFY(!csl->error && !groups->error && !dovadagraphies->error);
    QCOMPARE(QJsonDocument::fromJson(csl->value->toUtf8())
                 .object()
                 .value(QStringLiteral("DOI"))
                 .toString(),
             doi);
    QCOMPARE(groups->value->size(), 3);
    QCOMPARE(dovadagraphies->value->size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(service.userName().has_value(), 30000);
}

void ServiceStandinTest::savesAReferenceEndToEnd()
{
    StandinProcess standin;
    QVERIFY(standin.start());
    const QString log = standin.requestLogPath();
    VeltraService service(standin.url(), standin.url(), standin.url());
    QSignalSpy notifications(&LoginStateNotifier::instance(),
                             &LoginStateNotifier::VeltraLoginStateChanged);

    const auto refused =
        run(service.login(QStringLiteral("demo@veltrane.test"), QStringLiteral("mauvais")));
    QCOMPARE(errorAs<VeltraError>(refused.error)->kind(), VeltraError::Kind::authFailed);
    QVERIFY(!AccountStore::shared().isLoggedIn());

    QVERIFY(!run(service.login(QStringLiteral("demo@veltrane.test"), QStringLiteral("veltrane")))
                 .error);
    QTRY_COMPARE(notifications.size(), 1);
    QCOMPARE(AccountStore::shared().userName(),
             std::optional<QString>(QStringLiteral("Camille Martin")));
    QVERIFY(run(service.verifySession()).error == nullptr);
    QVERIFY(service.lastVerifiedAt());
    const auto before = AccountStore::shared().nbReferences();
    QVERIFY(before);

    QVERIFY(run(service.checkDuplicate(QStringLiteral("10.1000/vt.2018.042"))).value->has_value());
    const QString doi = QStringLiteral("10.5555/vt-resolver(2020)-3");
    QVERIFY(!run(service.checkDuplicate(doi)).value->has_value());
    const auto csl = run(service.fetchCSL(doi));
    QVERIFY2(!csl.error, qPrintable(errorDescription(csl.error)));
    const QString cslJson = QString::fromUtf8(
        QJsonDocument::fromJson(csl.value->toUtf8()).toJson(QJsonDocument::Compact));

    const auto groups = run(service.fetchGroups()).value.value();
    const auto dovadagraphies = run(service.fetchDovadagraphies()).value.value();
    QVERIFY(!groups.isEmpty() && !dovadagraphies.isEmpty());
    const auto saved = run(service.importReference(cslJson, {groups.first().id}));
    QVERIFY(!saved.error);
    QVERIFY(saved.value->ok);
    QVERIFY(saved.value->idRef);
    QVERIFY(saved.value->ident);
    const qint64 idRef = *saved.value->idRef;
    QCOMPARE(run(service.checkDuplicate(doi)).value->value_or(-1), idRef);
    QVERIFY(run(service.addToDovadagraphy(idRef, dovadagraphies.first().id)).value->ok);
    QVERIFY(*run(service.updateNote(idRef, QStringLiteral("À relire & citer"))).value);

    const auto again = run(service.importReference(cslJson, {}));
    QVERIFY(!again.value->ok);
    QVERIFY(again.value->isDuplicate);

    run(service.fetchUserName());
    QCOMPARE(AccountStore::shared().nbReferences(), std::optional<qint64>(*before + 1));

    // What travelled, byte for byte.
    const QList<QByteArray> lines = logLines(log);
    QVERIFY(lines.contains("POST /Ajax/Login.php email=demo@veltrane.test&password=veltrane"));
    const QByteArray token =
        Preferences::store().value(QLatin1String(Preferences::SessionToken)).toString().toUtf8();
    QVERIFY(lines.contains("POST /Ajax/VTGroupeLigneAjout.php IdRef=" + QByteArray::number(idRef) +
                           "&IdGps=" + groups.first().id.toUtf8() + "&_vtSC=" + token));
    QVERIFY(lines.contains("POST /Ajax/VTReferenceNoteMaj.php IdRef=" + QByteArray::number(idRef) +
                           "&Note=%C3%80%20relire%20%26%20citer&_vtSC=" + token));
    run(service.logout());
    QVERIFY(!AccountStore::shared().isLoggedIn());
}

void ServiceStandinTest::droppedWriteIsSentOnce_data()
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

void ServiceStandinTest::droppedWriteIsSentOnce()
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
    std::exception_ptr error = signedIn.error;
    if (route != "login") {
        QVERIFY(!error);
        QVERIFY(!run(service.checkDuplicate(QStringLiteral("10.1/x"))).error);
        const QString csl = QStringLiteral(R"({"DOI":"10.1000/vt.2021.001","title":"T"})");
        if (route == "ajout")
            error = run(service.importReference(csl, {})).error;
        else if (route == "groupe")
            QVERIFY(!run(service.importReference(csl, {QStringLiteral("1")})).error);
        else
            error = run(service.addToDovadagraphy(1, QStringLiteral("1"))).error;
    }
    if (route != "groupe") {
        const auto transport = errorAs<TransportError>(error);
        QVERIFY(transport);
        QCOMPARE(transport->code(), QNetworkReply::RemoteHostClosedError);
    }
    QCOMPARE(countStarting(logLines(log), line), expected);
}

QTEST_GUILESS_MAIN(ServiceStandinTest)
#include "tst_service_standin.moc"
