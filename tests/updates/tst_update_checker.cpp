#include "StandinProcess.h"

#include "updates/UpdateChecker.h"

#include <qcoro/qcorotask.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

// The manifest check over real HTTP against the stand-in's manifest route.
class TestUpdateChecker : public QObject
{
    Q_OBJECT
private slots:
    void answersOnlyANewerVersion_data();
    void answersOnlyANewerVersion();
    void asksTheServerPastAnyCache();
};

void TestUpdateChecker::answersOnlyANewerVersion_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("ownVersion");
    QTest::addColumn<QString>("offered"); // null: no update
    QTest::addColumn<QString>("notes");   // null: none

    const QString none;
    const QString defaultNotes = QStringLiteral("Corrections et améliorations de la fenêtre d'import.");
    QTest::addRow("newer, with notes") << QStringList{} << "1.0.0" << "99.0.0" << defaultNotes;
    // An empty notes argument must come back as no notes at all, not as empty notes.
    QTest::addRow("newer, notes null")
        << QStringList{"--update-version", "1.0.1", "--update-notes", ""} << "1.0.0" << "1.0.1"
        << none;
    QTest::addRow("same version") << QStringList{"--update-version", "1.0.0"} << "1.0.0" << none
                                  << none;
    QTest::addRow("older version") << QStringList{"--update-version", "0.9.9"} << "1.0.0" << none
                                   << none;
    // Even an own version of "0" counts as older than 0.1, and the default notes come along.
    QTest::addRow("anything positive beats the fallback")
        << QStringList{"--update-version", "0.1"} << "0" << "0.1" << defaultNotes;
    // Every non-success status, 304 included, yields no update rather than an error.
    QTest::addRow("status 404") << QStringList{"--fault", "manifest:status=404"} << "1.0.0"
                                << none << none;
    QTest::addRow("status 304") << QStringList{"--fault", "manifest:status=304"} << "1.0.0"
                                << none << none;
    QTest::addRow("status 500") << QStringList{"--fault", "manifest:status=500"} << "1.0.0"
                                << none << none;
    QTest::addRow("manifest without url")
        << QStringList{"--fault", R"(manifest:body={"version":"9"})"} << "1.0.0" << none << none;
    // A single mistyped optional field rejects the whole manifest, not just the notes.
    QTest::addRow("notes of another type")
        << QStringList{"--fault", R"(manifest:body={"version":"9","url":"https://h/i","notes":1})"}
        << "1.0.0" << none << none;
    QTest::addRow("not JSON") << QStringList{"--fault", "manifest:body=<html>"} << "1.0.0" << none
                              << none;
    QTest::addRow("dropped connection") << QStringList{"--fault", "manifest:drop"} << "1.0.0"
                                        << none << none;
    // A body cut short during transfer yields no update.
    QTest::addRow("cut body") << QStringList{"--fault", "manifest:cut=20"} << "1.0.0" << none
                              << none;
}

void TestUpdateChecker::answersOnlyANewerVersion()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, ownVersion);
    QFETCH(QString, offered);
    QFETCH(QString, notes);
    StandinProcess standin;
    QString error;
    QVERIFY2(standin.start(arguments, &error), qPrintable(error));

    const auto info = QCoro::waitFor(
        UpdateChecker::checkForUpdate(UpdateChecker::manifestURL(standin.url()), ownVersion));
    QCOMPARE(info.has_value(), !offered.isNull());
    // The manifest must have been requested even in rows that end with no update, so those rows
    // prove a refusal and not a missing request.
    QVERIFY(standin.requestCount(QStringLiteral("GET /Extentions/Redezoduv.json")) >= 1);
    if (!info)
        return;
    QCOMPARE(info->version, offered);
    // value_or maps absent notes to an empty string; the next line checks presence separately
    // because empty notes and absent notes differ.
    QCOMPARE(info->notes.value_or(QString()), notes.isNull() ? QString() : notes);
    QCOMPARE(info->notes.has_value(), !notes.isNull());
    const QUrl installer(info->url);
    QCOMPARE(installer.port(), standin.url().port());
    QVERIFY(installer.path().startsWith(QStringLiteral("/Extentions/Veltrane-")));
}

void TestUpdateChecker::asksTheServerPastAnyCache()
{
    // A bare socket sees the request exactly as sent.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QByteArray head;
    connect(&server, &QTcpServer::newConnection, this, [&server, &head] {
        QTcpSocket *socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [socket, &head] {
            head += socket->readAll();
            // Reads until the blank line that ends the headers, since the request may arrive
            // across several readyRead signals.
            if (!head.contains("\r\n\r\n"))
                return;
            // A 404 is enough here: the checker only has to finish, and it reports no update.
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
        });
    });
    const QUrl base(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    const auto info = QCoro::waitFor(
        UpdateChecker::checkForUpdate(UpdateChecker::manifestURL(base), QStringLiteral("1.0.0")));
    QVERIFY(!info);
    QVERIFY2(head.startsWith("GET /Extentions/Redezoduv.json HTTP/1.1\r\n"), head.constData());
    // The manifest request must carry this header so that caches between the app and the server
    // are bypassed.
    QVERIFY2(head.contains("\r\nCache-Control: no-cache\r\n"), head.constData());
}

QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "tst_update_checker.moc"
