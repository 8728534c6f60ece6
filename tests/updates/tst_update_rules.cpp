/*
 * Checks the update rules that need no network, using Qt data-driven tests: each _data slot lists
 * rows, and its partner slot fetches them and compares the result of one call. A null QString in a
 * column stands for absence (no notes, no decoded value, a refused name), which is distinct from
 * an empty string. Together the rows pin down UpdateInfo::decode, UpdateChecker::isNewer,
 * updateCheckDue, the alert builders, the progress formatters and InstallerSource.
 */
#include "updates/DownloadProgressText.h"
#include "updates/InstallerSource.h"
#include "updates/UpdateAlerts.h"
#include "updates/UpdateChecker.h"
#include "updates/UpdateInfo.h"
#include "updates/UpdateSchedule.h"

#include <veltrane/BuildConfig.h>

#include <QTest>

using namespace veltrane;

// The rules of the update check that need no network: manifest decoding, version comparison,
// the throttle, the texts of the alerts and of the progress, and which installer addresses
// are accepted.
class TestUpdateRules : public QObject
{
    Q_OBJECT
private slots:
    void decodesTheManifest_data();
    void decodesTheManifest();
    void comparesVersions_data();
    void comparesVersions();
    void ownVersionIsTheProjectVersion();
    void manifestAddressFollowsTheService();
    void checkIsDueAfterStrictlyMoreThanAnHour_data();
    void checkIsDueAfterStrictlyMoreThanAnHour();
    void offerText_data();
    void offerText();
    void failureAlert();
    void progressText_data();
    void progressText();
    void installerFileName_data();
    void installerFileName();
    void installerScheme_data();
    void installerScheme();
};

void TestUpdateRules::decodesTheManifest_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("notes"); // null: no notes

    const QString none;
    // Only version and url are required and must be strings. Notes may be missing or null, but
    // when present they must be a string.
    QTest::addRow("all three") << QByteArray(R"({"version":"2.1","url":"https://h/i.dmg","notes":"Du neuf"})")
                               << true << "2.1" << "https://h/i.dmg" << "Du neuf";
    QTest::addRow("notes null") << QByteArray(R"({"version":"2","url":"u","notes":null})") << true
                                << "2" << "u" << none;
    QTest::addRow("notes missing") << QByteArray(R"({"version":"2","url":"u"})") << true << "2"
                                   << "u" << none;
    // An empty string still counts as notes, unlike null or a missing key.
    QTest::addRow("empty notes are notes") << QByteArray(R"({"version":"2","url":"u","notes":""})")
                                           << true << "2" << "u" << "";
    // Unknown keys are ignored whatever their type.
    QTest::addRow("other keys ignored")
        << QByteArray(R"({"version":"2","url":"u","size":12,"sha":[1]})") << true << "2" << "u"
        << none;
    QTest::addRow("url missing") << QByteArray(R"({"version":"2"})") << false << none << none
                                 << none;
    QTest::addRow("version missing") << QByteArray(R"({"url":"u"})") << false << none << none
                                     << none;
    QTest::addRow("version a number") << QByteArray(R"({"version":2,"url":"u"})") << false << none
                                      << none << none;
    QTest::addRow("url null") << QByteArray(R"({"version":"2","url":null})") << false << none
                              << none << none;
    QTest::addRow("notes a number") << QByteArray(R"({"version":"2","url":"u","notes":3})")
                                    << false << none << none << none;
    QTest::addRow("notes a list") << QByteArray(R"({"version":"2","url":"u","notes":["a"]})")
                                  << false << none << none << none;
    // The top level must be an object; an array holding a valid object is refused.
    QTest::addRow("an array") << QByteArray(R"([{"version":"2","url":"u"}])") << false << none
                              << none << none;
    QTest::addRow("not JSON") << QByteArray("<html>maintenance</html>") << false << none << none
                              << none;
    QTest::addRow("empty body") << QByteArray() << false << none << none << none;
    // Text after the closing brace makes the whole body invalid rather than being ignored.
    QTest::addRow("trailing garbage") << QByteArray(R"({"version":"2","url":"u"} x)") << false
                                      << none << none << none;
}

void TestUpdateRules::decodesTheManifest()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    QFETCH(QString, version);
    QFETCH(QString, url);
    QFETCH(QString, notes);
    const auto info = UpdateInfo::decode(body);
    QCOMPARE(info.has_value(), decodes);
    if (!info)
        return;
    QCOMPARE(info->version, version);
    QCOMPARE(info->url, url);
    // Presence is compared apart from the text so that empty notes and no notes are told apart.
    QCOMPARE(info->notes.has_value(), !notes.isNull());
    if (info->notes)
        QCOMPARE(*info->notes, notes);
}

void TestUpdateRules::comparesVersions_data()
{
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<bool>("newer");

    // Pieces compare as numbers, not as text, so 10 beats 9.
    QTest::addRow("1.10 after 1.9") << "1.10" << "1.9" << true;
    QTest::addRow("1.9 before 1.10") << "1.9" << "1.10" << false;
    // A missing piece counts as zero, so 1.2 and 1.2.0 are equal in both directions and neither is
    // newer.
    QTest::addRow("1.2 equals 1.2.0") << "1.2" << "1.2.0" << false;
    QTest::addRow("1.2.0 equals 1.2") << "1.2.0" << "1.2" << false;
    QTest::addRow("1.2.1 after 1.2") << "1.2.1" << "1.2" << true;
    QTest::addRow("same version") << "1.0.0" << "1.0.0" << false;
    // The "0-beta" piece is not a number, so the candidate compares no higher than 2.0.
    QTest::addRow("2.0-beta is not after 2.0") << "2.0-beta" << "2.0" << false;
    // Worked example: the piece "2b" is dropped, leaving 1.3, which is newer than 1.2.
    QTest::addRow("1.2b.3: the bad piece moves 3 up") << "1.2b.3" << "1.2" << true;
    QTest::addRow("empty candidate") << "" << "1.0" << false;
    // An empty candidate is never newer, not even against "0".
    QTest::addRow("empty candidate against the fallback") << "" << "0" << false;
    // "1x" is dropped, so the pieces 0, 0, 5 remain and beat 0.
    QTest::addRow("a later piece beats the fallback") << "0.0.1x.5" << "0" << true;
    QTest::addRow("1 beats the fallback") << "1" << "0" << true;
    // Empty pieces are skipped, so ".2..1." reads as 2.1, which is above 2.0.9.
    QTest::addRow("doubled and outer dots add nothing") << ".2..1." << "2.0.9" << true;
    // A leading sign is parsed: "+2" is 2, while "-1.5" starts at -1 and is below 0.
    QTest::addRow("plus sign") << "+2" << "1.9" << true;
    QTest::addRow("minus sign") << "-1.5" << "0" << false;
    // The pieces 1 and -1 compare against 1 and an implied 0, so the candidate is lower.
    QTest::addRow("negative piece against zero") << "1.-1" << "1" << false;
    // "010" reads as 10, which is above 9.
    QTest::addRow("leading zeros") << "1.010" << "1.9" << true;
    // A lone "+" or "-" is not a number, so "+.-.3" reduces to 3, which is above 2.
    QTest::addRow("signs alone are discarded") << "+.-.3" << "2" << true;
    // " 5" contains a space and is dropped, leaving 1.2, which is below 1.3.
    QTest::addRow("space is not a digit") << "1. 5.2" << "1.3" << false;
    // Pieces are signed 64-bit values. The largest one still parses; one past it overflows and is
    // dropped, so "9223372036854775808.1" becomes 1, which is below 2.
    QTest::addRow("largest 64-bit value") << "9223372036854775807" << "9223372036854775806"
                                          << true;
    QTest::addRow("beyond 64 bits is discarded") << "9223372036854775808.1" << "2" << false;
    // The smallest 64-bit value parses and is lower than the value just above it, so it is not
    // newer.
    QTest::addRow("smallest 64-bit value") << "-9223372036854775808" << "-9223372036854775807"
                                           << false;
    // Only ASCII digits count, so the second piece is dropped, leaving 1, which is below 1.1.
    QTest::addRow("non-ASCII digits are discarded") << QString::fromUtf8("1.\u0663") << "1.1"
                                                    << false;
    // Letters alone leave no pieces, and nothing is not above 0.
    QTest::addRow("letters only") << "beta" << "0" << false;
}

void TestUpdateRules::comparesVersions()
{
    QFETCH(QString, candidate);
    QFETCH(QString, reference);
    QFETCH(bool, newer);
    QCOMPARE(UpdateChecker::isNewer(candidate, reference), newer);
}

// The build version must not be empty, so the equality below cannot pass on two empty strings.
void TestUpdateRules::ownVersionIsTheProjectVersion()
{
    QVERIFY(!QString::fromUtf8(build::ProjectVersion).isEmpty());
    QCOMPARE(UpdateChecker::ownVersion(), QString::fromUtf8(build::ProjectVersion));
}

void TestUpdateRules::manifestAddressFollowsTheService()
{
    // The manifest path is appended to the service root, and the port is kept.
    QCOMPARE(UpdateChecker::manifestURL(QUrl("http://127.0.0.1:4567")),
             QUrl("http://127.0.0.1:4567/Extentions/Redezoduv.json"));
    QCOMPARE(UpdateChecker::manifestURL(QUrl("https://www.veltrane.fr")).toString(),
             QStringLiteral("https://www.veltrane.fr/Extentions/Redezoduv.json"));
}

void TestUpdateRules::checkIsDueAfterStrictlyMoreThanAnHour_data()
{
    QTest::addColumn<qint64>("sinceLastMs"); // -1: no check yet
    QTest::addColumn<bool>("due");
    QTest::addRow("never checked") << qint64(-1) << true;
    QTest::addRow("ten minutes") << qint64(600'000) << false;
    // Exactly one hour is not enough; only strictly more than an hour is due.
    QTest::addRow("exactly an hour") << qint64(3'600'000) << false;
    QTest::addRow("an hour and a millisecond") << qint64(3'600'001) << true;
    QTest::addRow("a day") << qint64(86'400'000) << true;
    // A last check that lies in the future, after the clock was set back, is not due instead of
    // forcing an immediate check.
    QTest::addRow("clock set back") << qint64(-5'000'000) << false;
}

void TestUpdateRules::checkIsDueAfterStrictlyMoreThanAnHour()
{
    QFETCH(qint64, sinceLastMs);
    QFETCH(bool, due);
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, Qt::UTC);
    std::optional<QDateTime> last;
    if (sinceLastMs != -1)
        last = now.addMSecs(-sinceLastMs);
    QCOMPARE(updateCheckDue(last, now), due);
}

void TestUpdateRules::offerText_data()
{
    QTest::addColumn<QString>("notes"); // null: none
    QTest::addColumn<QString>("text");
    // Notes follow the headline after a blank line. Empty notes still add that blank line; null
    // notes add nothing.
    QTest::addRow("without notes") << QString() << "VT Redezoduv Safari 2.4.1 est disponible.";
    QTest::addRow("with notes")
        << "Import RIS plus rapide.\nCorrections."
        << "VT Redezoduv Safari 2.4.1 est disponible.\n\nImport RIS plus rapide.\nCorrections.";
    QTest::addRow("empty notes") << "" << "VT Redezoduv Safari 2.4.1 est disponible.\n\n";
}

void TestUpdateRules::offerText()
{
    QFETCH(QString, notes);
    QFETCH(QString, text);
    UpdateInfo info{QStringLiteral("2.4.1"), QStringLiteral("https://h/i"), std::nullopt};
    if (!notes.isNull())
        info.notes = notes;
    const Alert alert = UpdateAlerts::offer(info);
    QCOMPARE(alert.style, Alert::Style::Information);
    QCOMPARE(alert.title, QStringLiteral("Mise à jour disponible"));
    QCOMPARE(alert.text, text);
    // The list order fixes the answer indices: Download is index 0 and Later is index 1.
    QCOMPARE(alert.buttons, (QStringList{"Télécharger", "Plus tard"}));
    QCOMPARE(alert.buttons.value(UpdateAlerts::Download), QStringLiteral("Télécharger"));
    QCOMPARE(alert.buttons.value(UpdateAlerts::Later), QStringLiteral("Plus tard"));
}

void TestUpdateRules::failureAlert()
{
    const Alert alert = UpdateAlerts::downloadFailure(QStringLiteral("Erreur HTTP 404"));
    QCOMPARE(alert.style, Alert::Style::Warning);
    QCOMPARE(alert.title, QStringLiteral("Échec du téléchargement"));
    QCOMPARE(alert.text, QStringLiteral("Erreur HTTP 404"));
    // The failure alert declares no buttons of its own.
    QVERIFY(alert.buttons.isEmpty());
}

void TestUpdateRules::progressText_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("percent");
    // Each number and its unit are joined by a no-break space, U+00A0.
    const QString nb = QString(QChar(0x00A0));
    QTest::addRow("nothing yet") << qint64(0) << qint64(80'000'000)
                                 << "0" + nb + "octets sur 80,0" + nb + "Mo (0" + nb + "%)" << 0;
    // Units step by 1000 and show one decimal with a comma: 300'000 is 300,0 ko, and 300'000 /
    // 5'000'000 gives 6 %.
    QTest::addRow("kilobytes") << qint64(300'000) << qint64(5'000'000)
                               << "300,0" + nb + "ko sur 5,0" + nb + "Mo (6" + nb + "%)" << 6;
    // 12'345'678 / 80'000'000 is 15.43 %, shown as 15; the size rounds to 12,3 Mo.
    QTest::addRow("megabytes, percent rounded down")
        << qint64(12'345'678) << qint64(80'000'000)
        << "12,3" + nb + "Mo sur 80,0" + nb + "Mo (15" + nb + "%)" << 15;
    QTest::addRow("gigabytes") << qint64(1'500'000'000) << qint64(2'000'000'000)
                               << "1,5" + nb + "Go sur 2,0" + nb + "Go (75" + nb + "%)" << 75;
    // Below 1000 bytes the size is shown in octets without decimals.
    QTest::addRow("complete") << qint64(999) << qint64(999)
                              << "999" + nb + "octets sur 999" + nb + "octets (100" + nb + "%)"
                              << 100;
    // A zero total counts as complete, 100 %, instead of dividing by zero.
    QTest::addRow("empty file") << qint64(0) << qint64(0)
                                << "0" + nb + "octets sur 0" + nb + "octets (100" + nb + "%)"
                                << 100;
    // A total of -1 means the size is unknown: only the received amount is shown, and the percent
    // is -1.
    QTest::addRow("size unknown") << qint64(2'500'000) << qint64(-1) << "2,5" + nb + "Mo reçus"
                                  << -1;
}

void TestUpdateRules::progressText()
{
    QFETCH(qint64, received);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QFETCH(int, percent);
    QCOMPARE(downloadProgressText(received, total), text);
    QCOMPARE(downloadPercent(received, total), percent);
}

void TestUpdateRules::installerFileName_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name"); // null: refused

    const QString refused;
    // The name is the last path segment, percent-decoded.
    QTest::addRow("plain") << "https://h/dl/Veltrane-2.0.AppImage" << "Veltrane-2.0.AppImage";
    // The query and fragment never reach the name, even when they contain a slash.
    QTest::addRow("query and fragment are not the name")
        << "https://h/dl/setup.pkg?token=a/b#x" << "setup.pkg";
    QTest::addRow("encoded space decoded") << "https://h/dl/VT%20Setup.dmg" << "VT Setup.dmg";
    QTest::addRow("encoded UTF-8 decoded") << "https://h/dl/Mis%C3%A0Jour.dmg"
                                           << QString::fromUtf8("MisàJour.dmg");
    // A trailing slash is ignored, and the segment before it is used.
    QTest::addRow("trailing slash ignored") << "https://h/dl/setup.pkg/" << "setup.pkg";
    QTest::addRow("dots inside a name") << "https://h/..setup..pkg" << "..setup..pkg";
    QTest::addRow("root") << "https://h/" << refused;
    QTest::addRow("no path") << "https://h" << refused;
    // A segment that is, or decodes to, "." or ".." is refused.
    QTest::addRow("parent") << "https://h/a/.." << refused;
    QTest::addRow("current") << "https://h/a/." << refused;
    QTest::addRow("encoded parent") << "https://h/a/%2e%2E" << refused;
    // An encoded slash would put a separator into the decoded name, so it is refused even on its
    // own.
    QTest::addRow("encoded slash") << "https://h/x%2F..%2F..%2Fetc%2Fprofile" << refused;
    QTest::addRow("encoded slash alone") << "https://h/%2F" << refused;
    QTest::addRow("encoded NUL") << "https://h/setup%00.pkg" << refused;
    // When every segment is empty, there is no name to take.
    QTest::addRow("only slashes") << "https://h///" << refused;
}

void TestUpdateRules::installerFileName()
{
    QFETCH(QString, url);
    QFETCH(QString, name);
    const auto fileName = InstallerSource::fileName(QUrl(url));
    QCOMPARE(fileName.has_value(), !name.isNull());
    if (fileName)
        QCOMPARE(*fileName, name);
}

void TestUpdateRules::installerScheme_data()
{
    QTest::addColumn<QString>("installer");
    QTest::addColumn<QString>("service");
    QTest::addColumn<bool>("allowed");
    // Https is accepted from either service scheme.
    QTest::addRow("https from https") << "https://h/i.dmg" << "https://www.veltrane.fr" << true;
    QTest::addRow("https from http") << "https://h/i.dmg" << "http://127.0.0.1:8080" << true;
    QTest::addRow("http from https") << "http://h/i.dmg" << "https://www.veltrane.fr" << false;
    // Http is accepted in this row, where the service itself uses http at the same address, and
    // refused when the service is https.
    QTest::addRow("http from the local stand-in") << "http://127.0.0.1:8080/i.dmg"
                                                  << "http://127.0.0.1:8080" << true;
    // The scheme is compared without regard to case.
    QTest::addRow("upper-case scheme") << "HTTPS://h/i.dmg" << "https://www.veltrane.fr" << true;
    // File, ftp and a missing scheme are refused even when the service uses http.
    QTest::addRow("file") << "file:///tmp/i.dmg" << "http://127.0.0.1:8080" << false;
    QTest::addRow("ftp") << "ftp://h/i.dmg" << "http://127.0.0.1:8080" << false;
    QTest::addRow("no scheme") << "h/i.dmg" << "http://127.0.0.1:8080" << false;
}

void TestUpdateRules::installerScheme()
{
    QFETCH(QString, installer);
    QFETCH(QString, service);
    QFETCH(bool, allowed);
    QCOMPARE(InstallerSource::schemeAllowed(QUrl(installer), QUrl(service)), allowed);
}

QTEST_GUILESS_MAIN(TestUpdateRules)
#include "tst_update_rules.moc"
