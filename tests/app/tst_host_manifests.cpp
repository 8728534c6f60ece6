/*
 * Checks HostManifestWriter::writeAll against throwaway home folders. A manifest is written only
 * for a browser whose folder exists in that home, and its name, path, type and allowed list match
 * the native host constants for Firefox or for the other family. A second write replaces the
 * executable path. A folder that cannot be created does not stop the writes to other browsers.
 * writeAll returns the paths it wrote, which the tests compare and then read back.
 */
#include "app/HostManifestWriter.h"
#include "extension/NativeHostConstants.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace veltrane;

namespace {

// Gives an empty object when the file cannot be opened or is not a JSON object; the field
// comparisons that follow then fail.
QJsonObject readManifest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestHostManifests : public QObject
{
    Q_OBJECT
private slots:
    void manifestsGoWhereTheBrowsersAre_data();
    void manifestsGoWhereTheBrowsersAre();
    void rewritingFollowsTheExecutable();
    void anUnwritableFolderDoesNotStopTheOthers();
};

void TestHostManifests::manifestsGoWhereTheBrowsersAre_data()
{
    QTest::addColumn<QString>("browserDir");
    QTest::addColumn<QString>("manifestDir");
    QTest::addColumn<bool>("firefox");
    // One row per known location, named after its relative manifest folder.
    for (const HostManifestWriter::Location &loc : HostManifestWriter::locations())
        QTest::addRow("%s", qPrintable(loc.relativeDir))
            << loc.browserDir << loc.relativeDir
            << (loc.family == HostManifestWriter::Family::Firefox);
}

void TestHostManifests::manifestsGoWhereTheBrowsersAre()
{
    QFETCH(QString, browserDir);
    QFETCH(QString, manifestDir);
    QFETCH(bool, firefox);

    // Each row gets a fresh home holding only that browser's folder, so exactly one manifest is
    // expected.
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(browserDir));
    const QString host = u"/opt/veltrane/bin/extension-handler"_qs;
    const QStringList written = HostManifestWriter::writeAll(home.path(), host);

    const QString expected =
        QDir(home.filePath(manifestDir)).filePath(u"fr.veltrane.companion.json"_qs);
    QCOMPARE(written, QStringList{expected});
    const QJsonObject m = readManifest(expected);
    QCOMPARE(m.value(u"name"_qs).toString(), QLatin1StringView(nativehost::HostName));
    QCOMPARE(m.value(u"path"_qs).toString(), host);
    QCOMPARE(m.value(u"type"_qs).toString(), u"stdio"_qs);
    QVERIFY(!m.value(u"description"_qs).toString().isEmpty());
    // Firefox manifests name allowed extensions and the others name allowed origins; each must
    // lack the other key.
    if (firefox) {
        QCOMPARE(m.value(u"allowed_extensions"_qs).toArray(),
                 QJsonArray{nativehost::firefoxExtensionId()});
        QVERIFY(!m.contains(u"allowed_origins"_qs));
    } else {
        QCOMPARE(m.value(u"allowed_origins"_qs).toArray(),
                 QJsonArray{nativehost::chromiumAllowedOrigin()});
        QVERIFY(!m.contains(u"allowed_extensions"_qs));
    }
}

void TestHostManifests::rewritingFollowsTheExecutable()
{
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(u".config/chromium"_qs));
    QVERIFY(QDir(home.path()).mkpath(u".mozilla"_qs));
    // Two browser folders give two manifests. The second write uses a path containing a space and
    // must return two paths again, each now holding the new executable.
    QCOMPARE(HostManifestWriter::writeAll(home.path(), u"/old/extension-handler"_qs).size(), 2);
    const QStringList second =
        HostManifestWriter::writeAll(home.path(), u"/new place/extension-handler"_qs);
    QCOMPARE(second.size(), 2);
    for (const QString &path : second)
        QCOMPARE(readManifest(path).value(u"path"_qs).toString(),
                 u"/new place/extension-handler"_qs);
    // A home without any browser gets nothing at all.
    QTemporaryDir empty;
    QVERIFY(HostManifestWriter::writeAll(empty.path(), u"/x"_qs).isEmpty());
    // QDir::Hidden is included so that dot folders such as .config would also be counted.
    QCOMPARE(
        QDir(empty.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size(),
        0);
}

void TestHostManifests::anUnwritableFolderDoesNotStopTheOthers()
{
    QTemporaryDir home;
    QDir h(home.path());
    QVERIFY(h.mkpath(u".config/google-chrome"_qs));
    QVERIFY(h.mkpath(u".config/vivaldi"_qs));
    // A plain file where the manifest folder should be.
    QFile blocker(home.filePath(u".config/google-chrome/NativeMessagingHosts"_qs));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QStringList written = HostManifestWriter::writeAll(home.path(), u"/x"_qs);
    QCOMPARE(written.size(), 1);
    // Only Vivaldi's manifest is written.
    QVERIFY(written.first().contains(u".config/vivaldi/NativeMessagingHosts"_qs));
}

QTEST_GUILESS_MAIN(TestHostManifests)
#include "tst_host_manifests.moc"
