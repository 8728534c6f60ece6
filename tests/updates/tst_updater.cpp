/*
 * Drives the updater end to end against a veltrane-standin HTTP server run by StandinProcess,
 * through an UpdaterRig that records alerts, played sounds, opened files and quits and supplies a
 * settable clock. Each test starts a fresh server, often with --installer-size or --fault
 * arguments that shape what it serves, and builds a rig on the server's URL. It then calls
 * checkForUpdate, checkIfDue or downloadAndRunInstaller and waits on checkEnded or downloadEnded.
 * Afterwards it inspects the rig, the download folder and the server's request log. The rows cover
 * an accepted offer, a postponed one, failing transfers, replacing whatever sits at the
 * installer's path, refused addresses, saving obstacles, cancellation and the hourly check
 * interval.
 */
#include "UpdaterRig.h"

#include "updates/UpdateAlerts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

namespace {

// The file name the server publishes and the updater saves under; downloadPath and the folder
// listings are compared against it.
const QString InstallerName = QStringLiteral("Veltrane-99.0.0.AppImage");
// Request-log lines that requestCount matches, to tell installer fetches from manifest fetches.
const QString InstallerRequest = QStringLiteral("GET /Extentions/Veltrane-99.0.0.AppImage");
const QString ManifestRequest = QStringLiteral("GET /Extentions/Redezoduv.json");

// On failure it returns a marker rather than an empty array, so a missing file never compares
// equal to an empty body.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The installer as the stand-in serves it, fetched by the test itself.
QByteArray servedInstaller(const StandinProcess &standin)
{
    // A manager local to this function, so this fetch adds one more installer request to the
    // server's log, which the accepted-update test counts.
    QNetworkAccessManager network;
    QNetworkReply *reply =
        network.get(QNetworkRequest(standin.url().resolved(QUrl("/Extentions/" + InstallerName))));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // isFinished covers a reply already done; otherwise it waits up to 30 s, and on timeout it
    // returns a marker that can never equal a real body.
    if (!reply->isFinished() && !finished.wait(30000))
        return "<no reply>";
    const QByteArray body = reply->readAll();
    delete reply;
    return body;
}

} // namespace

// The offer, the download and the hand-over of the installer, against the stand-in.
class TestUpdater : public QObject
{
    Q_OBJECT
private slots:
    void acceptedUpdateIsDownloadedOpenedAndQuits_data();
    void acceptedUpdateIsDownloadedOpenedAndQuits();
    void laterDownloadsNothing();
    void failedDownloadKeepsTheAppAndTheOldFile_data();
    void failedDownloadKeepsTheAppAndTheOldFile();
    void existingInstallerIsReplaced_data();
    void existingInstallerIsReplaced();
    void refusedAddressesTouchNothing_data();
    void refusedAddressesTouchNothing();
    void savingFailuresShowTheAlert_data();
    void savingFailuresShowTheAlert();
    void cancelRemovesThePartialFile_data();
    void cancelRemovesThePartialFile();
    void menuOpeningChecksAtMostHourly();
    void failedCheckStillCountsForTheHour();
};

// Two rows: the server's default installer, and one of 3000017 bytes passed as --installer-size,
// so the whole-file comparison also covers a larger body.
void TestUpdater::acceptedUpdateIsDownloadedOpenedAndQuits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addRow("small installer") << QStringList{};
    QTest::addRow("3 MB installer") << QStringList{"--installer-size", "3000017"};
}

void TestUpdater::acceptedUpdateIsDownloadedOpenedAndQuits()
{
    QFETCH(QStringList, arguments);
    StandinProcess standin;
    QString error;
    QVERIFY2(standin.start(arguments, &error), qPrintable(error));
    UpdaterRig rig(standin.url());
    // The spy exists before the check starts, so a downloadEnded emitted at any point after
    // checkForUpdate is counted.
    QSignalSpy ended(rig.updater.get(), &Updater::downloadEnded);

    rig.updater->checkForUpdate();
    // The offer, its acceptance with the rig's default answer, the download and the hand-over all
    // come before downloadEnded; 60 s leaves room for the larger row.
    QVERIFY(ended.wait(60000));

    QCOMPARE(rig.sound.played(), QStringList{"Son_MiseAJour"});
    QCOMPARE(rig.alerts.alerts().size(), 1);
    QCOMPARE(rig.alerts.alerts().first().text,
             QStringLiteral("VT Redezoduv Safari 99.0.0 est disponible.\n\nCorrections et "
                            "améliorations de la fenêtre d'import."));
    const QString installer = rig.downloadPath(InstallerName);
    // The hand-over: the saved file is opened as a file URL, and one quit follows.
    QCOMPARE(rig.opener.opened(), QList<QUrl>{QUrl::fromLocalFile(installer)});
    QCOMPARE(rig.quits, 1);
    QVERIFY(readFile(installer) == servedInstaller(standin));
    QCOMPARE(rig.downloadFolderEntries(), QStringList{InstallerName}); // no partial file left
    QCOMPARE(standin.requestCount(InstallerRequest), 2); // the app's, then the test's own
    // The clock never moved, so the recorded check time equals its current reading.
    QCOMPARE(rig.updater->lastUpdateCheckAt(), rig.clock.now());
    // The dialog may go away only after downloadEnded, so the test polls for it.
    QTRY_VERIFY(!rig.updater->progressDialog());
}

void TestUpdater::laterDownloadsNothing()
{
    StandinProcess standin;
    QString error;
    QVERIFY2(standin.start({}, &error), qPrintable(error));
    UpdaterRig rig(standin.url());
    QSignalSpy ended(rig.updater.get(), &Updater::checkEnded);

    // Later is queued before the check so the offer is postponed; the default answer would start a
    // download.
    rig.alerts.setNextAnswer(UpdateAlerts::Later);
    rig.updater->checkForUpdate();
    // No download starts here, so the check's own end is the only signal to wait on.
    QVERIFY(ended.wait(30000));

    QCOMPARE(rig.alerts.alerts().size(), 1);
    QCOMPARE(rig.sound.played(), QStringList{"Son_MiseAJour"});
    QCOMPARE(standin.requestCount(InstallerRequest), 0);
    QVERIFY(rig.opener.opened().isEmpty());
    QCOMPARE(rig.quits, 0);
    QVERIFY(!rig.updater->progressDialog());
    QVERIFY(rig.downloadFolderEntries().isEmpty());
    // A postponed offer still records the check time.
    QCOMPARE(rig.updater->lastUpdateCheckAt(), rig.clock.now());
}

void TestUpdater::failedDownloadKeepsTheAppAndTheOldFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message"); // null: the transport's own description

    QTest::addRow("404 error page") << QStringList{"--fault", "installer:status=404"}
                                    << "Erreur HTTP 404";
    QTest::addRow("500 error page") << QStringList{"--fault", "installer:status=500"}
                                    << "Erreur HTTP 500";
    // 203 is a 2xx status, yet the row expects the same kind of failure alert as 404 and 500, with
    // its own code.
    QTest::addRow("203 is not the installer either")
        << QStringList{"--fault", "installer:status=203"} << "Erreur HTTP 203";
    // 2000000 bytes cut after 700000 break the transfer partway; the text then comes from the
    // network layer, so no exact message is given.
    QTest::addRow("connection dropped mid-download")
        << QStringList{"--installer-size", "2000000", "--fault", "installer:cut=700000"}
        << QString();
    QTest::addRow("connection dropped before the reply")
        << QStringList{"--fault", "installer:drop"} << QString();
}

void TestUpdater::failedDownloadKeepsTheAppAndTheOldFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    StandinProcess standin;
    QString error;
    QVERIFY2(standin.start(arguments, &error), qPrintable(error));
    UpdaterRig rig(standin.url());
    const QString installer = rig.downloadPath(InstallerName);
    // A prior file at the installer's path must survive a failed download byte for byte.
    QVERIFY(writeFile(installer, "previous installer"));
    QSignalSpy ended(rig.updater.get(), &Updater::downloadEnded);

    const QDateTime checkedAt = rig.clock.now();
    rig.updater->checkForUpdate();
    rig.clock.advance(5000); // the download fails later than the check started
    QVERIFY(ended.wait(60000));

    QCOMPARE(rig.alerts.alerts().size(), 2); // the offer, then the failure
    const Alert failure = rig.alerts.alerts().last();
    QCOMPARE(failure.style, Alert::Style::Warning);
    QCOMPARE(failure.title, QStringLiteral("Échec du téléchargement"));
    // With a null message the text only has to be non-empty and not an HTTP status text, because
    // the transport's wording is not fixed here.
    if (message.isNull()) {
        QVERIFY(!failure.text.isEmpty());
        QVERIFY2(!failure.text.startsWith(QStringLiteral("Erreur HTTP")), qPrintable(failure.text));
    } else {
        QCOMPARE(failure.text, message);
    }
    QVERIFY(rig.opener.opened().isEmpty());
    QCOMPARE(rig.quits, 0);
    QCOMPARE(readFile(installer), QByteArray("previous installer"));
    QCOMPARE(rig.downloadFolderEntries(), QStringList{InstallerName});
    // Still the time the check began, not the time 5000 ms later when the download failed.
    QCOMPARE(rig.updater->lastUpdateCheckAt(), checkedAt);
    QTRY_VERIFY(!rig.updater->progressDialog());
}

void TestUpdater::existingInstallerIsReplaced_data()
{
    QTest::addColumn<QString>("kind");
    // Three things can already sit at the installer's path: an ordinary file, an owner-read-only
    // file, and a symbolic link to a file outside the download folder.
    QTest::addRow("older download") << "file";
    QTest::addRow("read-only file") << "read-only";
    QTest::addRow("symbolic link elsewhere") << "link";
}

void TestUpdater::existingInstallerIsReplaced()
{
    QFETCH(QString, kind);
    StandinProcess standin;
    QString error;
    QVERIFY2(standin.start({}, &error), qPrintable(error));
    UpdaterRig rig(standin.url());
    const QString installer = rig.downloadPath(InstallerName);
    // elsewhere lies in the rig's folder, outside the download folder, so the final listing may
    // hold only the installer.
    const QString elsewhere = rig.folder.filePath(QStringLiteral("elsewhere.txt"));
    QVERIFY(writeFile(elsewhere, "not to be overwritten"));
    if (kind == u"link") {
        // installer becomes a symbolic link to elsewhere; writing through it would change
        // elsewhere.
        QVERIFY(QFile::link(elsewhere, installer));
    } else {
        QVERIFY(writeFile(installer, "an older installer"));
        // Owner read only: the updater still has to put the new file in place.
        if (kind == u"read-only")
            QVERIFY(QFile::setPermissions(installer, QFile::ReadOwner));
    }
    QSignalSpy ended(rig.updater.get(), &Updater::downloadEnded);

    rig.updater->checkForUpdate();
    QVERIFY(ended.wait(60000));

    QCOMPARE(rig.alerts.alerts().size(), 1);
    QCOMPARE(rig.quits, 1);
    // The link itself gives way to a regular file with the served bytes, and its old target keeps
    // its content.
    QVERIFY(!QFileInfo(installer).isSymLink());
    QVERIFY(readFile(installer) == servedInstaller(standin));
    QCOMPARE(readFile(elsewhere), QByteArray("not to be overwritten"));
    QCOMPARE(rig.downloadFolderEntries(), QStringList{InstallerName});
}

void TestUpdater::refusedAddressesTouchNothing_data()
{
    QTest::addColumn<QString>("path"); // after the stand-in's origin
    QTest::addColumn<bool>("httpsService");
    // Paths that point at the folder itself, at its parent or at another folder, plain or
    // percent-encoded; the last row is a good path that is refused only because the rig's service
    // address is https.
    QTest::addRow("root: the folder itself") << "/" << false;
    QTest::addRow("parent folder") << "/Extentions/.." << false;
    QTest::addRow("encoded parent") << "/Extentions/%2E%2E" << false;
    QTest::addRow("encoded slashes to another folder") << "/x%2F..%2Fsentinel" << false;
    QTest::addRow("plain http from an https service") << "/Extentions/" + InstallerName << true;
}

void TestUpdater::refusedAddressesTouchNothing()
{
    QFETCH(QString, path);
    QFETCH(bool, httpsService);
    StandinProcess standin;
    QString error;
    QVERIFY2(standin.start({}, &error), qPrintable(error));
    // The second argument is the service address: https for the last row, an empty QUrl otherwise.
    UpdaterRig rig(standin.url(),
                   httpsService ? QUrl(QStringLiteral("https://www.veltrane.fr")) : QUrl());
    const QString outer = rig.folder.filePath(QStringLiteral("sentinel"));
    // Two sentinels, one beside the download folder and one inside it, show that no path escapes
    // the folder or overwrites anything in it.
    const QString inner = rig.downloadPath(QStringLiteral("sentinel"));
    QVERIFY(writeFile(outer, "outer"));
    QVERIFY(writeFile(inner, "inner"));
    QSignalSpy ended(rig.updater.get(), &Updater::downloadEnded);

    // Called directly, without a check, so the only alert expected is the refusal.
    rig.updater->downloadAndRunInstaller(QUrl(standin.url().toString() + path));
    // QTRY_COMPARE rather than wait: the refusal may emit downloadEnded before control returns,
    // and a spy's wait would then time out.
    QTRY_COMPARE(ended.size(), 1);

    QCOMPARE(rig.alerts.alerts().size(), 1);
    QCOMPARE(rig.alerts.alerts().first().title, QStringLiteral("Échec du téléchargement"));
    QCOMPARE(rig.alerts.alerts().first().style, Alert::Style::Warning);
    QVERIFY(standin.requests().isEmpty()); // nothing was even fetched
    QCOMPARE(readFile(outer), QByteArray("outer"));
    QCOMPARE(readFile(inner), QByteArray("inner"));
    // The download folder is still there and still holds only its sentinel.
    QVERIFY(QFileInfo(rig.downloadFolder()).isDir());
    QCOMPARE(rig.downloadFolderEntries(), QStringList{"sentinel"});
    QVERIFY(rig.opener.opened().isEmpty());
    QCOMPARE(rig.quits, 0);
    QVERIFY(!rig.updater->progressDialog());
}

void TestUpdater::savingFailuresShowTheAlert_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<int>("requests"); // installer requests expected
    // Without the download folder nothing is fetched; with a directory under the installer's name
    // the file is fetched once, and saving then fails.
    QTest::addRow("download folder missing") << "no folder" << 0;
    QTest::addRow("a folder holds the installer's name") << "folder" << 1;
}

void TestUpdater::savingFailuresShowTheAlert()
{
    QFETCH(QString, obstacle);
    QFETCH(int, requests);
    StandinProcess standin;
    QString error;
    QVERIFY2(standin.start({}, &error), qPrintable(error));
    UpdaterRig rig(standin.url());
    const QString installer = rig.downloadPath(InstallerName);
    if (obstacle == u"no folder")
        QVERIFY(QDir(rig.downloadFolder()).removeRecursively());
    else
        QVERIFY(QDir().mkpath(installer + QStringLiteral("/inside")));
    QSignalSpy ended(rig.updater.get(), &Updater::downloadEnded);

    rig.updater->checkForUpdate();
    QVERIFY(ended.wait(60000));

    QCOMPARE(rig.alerts.alerts().size(), 2);
    QCOMPARE(rig.alerts.alerts().last().title, QStringLiteral("Échec du téléchargement"));
    QVERIFY(!rig.alerts.alerts().last().text.isEmpty());
    QCOMPARE(standin.requestCount(InstallerRequest), requests);
    QVERIFY(rig.opener.opened().isEmpty());
    QCOMPARE(rig.quits, 0);
    // The obstacle directory and its child stay in place.
    if (obstacle == u"folder") {
        QVERIFY(QFileInfo(installer + QStringLiteral("/inside")).isDir());
        QCOMPARE(rig.downloadFolderEntries(), QStringList{InstallerName});
    }
}

void TestUpdater::cancelRemovesThePartialFile_data()
{
    QTest::addColumn<QString>("how");
    // Three ways to dismiss the progress dialog: its Annuler button, the Escape key, and closing
    // it.
    QTest::addRow("Annuler") << "button";
    QTest::addRow("Escape") << "escape";
    QTest::addRow("closing the window") << "close";
}

void TestUpdater::cancelRemovesThePartialFile()
{
    QFETCH(QString, how);
    StandinProcess standin;
    QString error;
    // A 5000000-byte installer with stall=300000: the label expected below matches 300000 of
    // 5000000 bytes, so the transfer is held partway while it is cancelled.
    QVERIFY2(standin.start({"--installer-size", "5000000", "--fault", "installer:stall=300000"},
                           &error),
             qPrintable(error));
    UpdaterRig rig(standin.url());
    QSignalSpy ended(rig.updater.get(), &Updater::downloadEnded);

    rig.updater->checkForUpdate();
    // Poll until the progress dialog exists; it appears only after the offer is accepted.
    QTRY_VERIFY_WITH_TIMEOUT(rig.updater->progressDialog(), 30000);
    // QPointer turns null once the dialog is deleted, and the last check waits for that.
    QPointer<QProgressDialog> dialog = rig.updater->progressDialog();
    QVERIFY(dialog->isVisible());
    // The character the label puts between each number and its unit.
    const QString nb(QChar(0x00A0));
    // Worked numbers: 300000 / 1000 = 300,0 ko, 5000000 / 1000000 = 5,0 Mo, and 300000 / 5000000 =
    // 6 %, which also matches value() below.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->labelText(),
                              "Téléchargement de " + InstallerName + "…\n300,0" + nb +
                                  "ko sur 5,0" + nb + "Mo (6" + nb + "%)",
                              30000);
    QCOMPARE(dialog->value(), 6);
    // Nothing is visible under the published name (nor beside it) before the download is whole.
    QVERIFY(rig.downloadFolderEntries().isEmpty());

    if (how == u"button") {
        QPushButton *cancel = nullptr;
        // Picks the button whose text is Annuler; if several match, the last one found wins.
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            cancel = button->text() == u"Annuler" ? button : cancel;
        QVERIFY(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else if (how == u"escape") {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        dialog->close();
    }
    // Cancelling may already have emitted downloadEnded, so the count is checked before any wait.
    QVERIFY(ended.size() == 1 || ended.wait(30000));

    QVERIFY(rig.downloadFolderEntries().isEmpty());
    QCOMPARE(rig.alerts.alerts().size(), 1); // the offer only: no failure shown
    QVERIFY(rig.opener.opened().isEmpty());
    QCOMPARE(rig.quits, 0);
    // Deletion may come after downloadEnded, so the test polls for it.
    QTRY_VERIFY(!dialog);
}

void TestUpdater::menuOpeningChecksAtMostHourly()
{
    StandinProcess standin;
    QString error;
    // --no-update: both checks must end with no alert and no sound, as the last lines require.
    QVERIFY2(standin.start({"--no-update"}, &error), qPrintable(error));
    UpdaterRig rig(standin.url());
    QSignalSpy ended(rig.updater.get(), &Updater::checkEnded);

    const QDateTime first = rig.clock.now();
    // checkIfDue returns true when it starts a check.
    QVERIFY(rig.updater->checkIfDue());
    // The time is taken before the request goes out: an opening meanwhile starts nothing.
    QCOMPARE(rig.updater->lastUpdateCheckAt(), first);
    QVERIFY(!rig.updater->checkIfDue());
    QVERIFY(ended.wait(30000));

    // Ten minutes after the first check: not due.
    rig.clock.advance(10 * 60 * 1000);
    QVERIFY(!rig.updater->checkIfDue());
    // Exactly 3600 s after the first check is still not due; one more millisecond is, so the hour
    // has to be exceeded, not just reached.
    rig.clock.set(first.addSecs(3600));
    QVERIFY(!rig.updater->checkIfDue());
    rig.clock.advance(1);
    QVERIFY(rig.updater->checkIfDue());
    // The new record is the clock's reading at that call: first plus 3600001 ms.
    QCOMPARE(rig.updater->lastUpdateCheckAt(), first.addMSecs(3600 * 1000 + 1));
    QVERIFY(ended.wait(30000));

    // Only the two due checks reached the server.
    QCOMPARE(standin.requestCount(ManifestRequest), 2);
    QVERIFY(rig.alerts.alerts().isEmpty());
    QVERIFY(rig.sound.played().isEmpty());
}

void TestUpdater::failedCheckStillCountsForTheHour()
{
    StandinProcess standin;
    QString error;
    // The manifest answers 503, so the check fails.
    QVERIFY2(standin.start({"--fault", "manifest:status=503"}, &error), qPrintable(error));
    UpdaterRig rig(standin.url());
    QSignalSpy ended(rig.updater.get(), &Updater::checkEnded);

    const QDateTime first = rig.clock.now();
    QVERIFY(rig.updater->checkIfDue());
    QVERIFY(ended.wait(30000));
    // The failed check still leaves its start time as the last check, and it shows no alert.
    QCOMPARE(rig.updater->lastUpdateCheckAt(), first);
    QVERIFY(rig.alerts.alerts().isEmpty());

    rig.clock.advance(10 * 60 * 1000);
    // Ten minutes later the failed check still blocks a new one, and the server has seen a single
    // manifest request.
    QVERIFY(!rig.updater->checkIfDue());
    QCOMPARE(standin.requestCount(ManifestRequest), 1);
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"
