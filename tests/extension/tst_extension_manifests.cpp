// The manifests that register the host with the browsers agree with the names the
// application uses when it writes them for the user.

#include "extension/NativeHostConstants.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace nh = veltrane::nativehost;

// Reads the manifests under VELTRANE_MANIFEST_DIR, one subfolder per browser, and compares their
// fields with the nativehost constants.
class TestExtensionManifests : public QObject
{
    Q_OBJECT

private slots:
    void manifest_data();
    void manifest();
    void firefoxIdHasAnAcceptedShape();
};

// Each row holds the browser's folder, the key that lists allowed callers, and the single value
// that list must hold.
void TestExtensionManifests::manifest_data()
{
    QTest::addColumn<QString>("browser");
    QTest::addColumn<QString>("allowKey");
    QTest::addColumn<QString>("allowed");
    QTest::addRow("firefox") << "firefox"
                             << "allowed_extensions" << nh::firefoxExtensionId();
    QTest::addRow("chromium") << "chromium"
                              << "allowed_origins" << nh::chromiumAllowedOrigin();
}

void TestExtensionManifests::manifest()
{
    QFETCH(QString, browser);
    QFETCH(QString, allowKey);
    QFETCH(QString, allowed);

    QFile file(QStringLiteral(VELTRANE_MANIFEST_DIR "/") + browser + QLatin1Char('/') +
               QLatin1StringView(nh::ManifestFileName));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QJsonParseError error{};
    // A parse failure yields an empty object, so checking error tells it apart from a manifest
    // with missing fields.
    const QJsonObject manifest = QJsonDocument::fromJson(file.readAll(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    QCOMPARE(manifest.value("name").toString(), QLatin1StringView(nh::HostName));
    QCOMPARE(manifest.value("type").toString(), QStringLiteral("stdio"));
    QCOMPARE(manifest.value("path").toString(),
             QStringLiteral(VELTRANE_BIN_DIR "/") + QLatin1StringView(nh::ExecutableName));
    QVERIFY(!manifest.value("description").toString().isEmpty());
    // The allow list must hold exactly this one entry and nothing else.
    QCOMPARE(manifest.value(allowKey).toArray(), QJsonArray{allowed});
    QCOMPARE(QLatin1StringView(nh::ManifestFileName),
             QLatin1StringView(nh::HostName) + QLatin1StringView(".json"));
}

void TestExtensionManifests::firefoxIdHasAnAcceptedShape()
{
    // Firefox refuses ids that are neither e-mail-like nor a braced UUID.
    static const QRegularExpression emailLike(QStringLiteral("^[A-Za-z0-9._-]*@[A-Za-z0-9._-]+$"));
    // The pattern accepts an empty part before '@' but needs at least one character after it.
    QVERIFY2(emailLike.match(nh::firefoxExtensionId()).hasMatch(),
             qPrintable(nh::firefoxExtensionId()));
    // Chromium host names may hold only lower-case letters, digits, dots and underscores.
    static const QRegularExpression hostName(QStringLiteral("^[a-z0-9_]+(\\.[a-z0-9_]+)*$"));
    QVERIFY(hostName.match(QLatin1StringView(nh::HostName)).hasMatch());
}

QTEST_GUILESS_MAIN(TestExtensionManifests)
#include "tst_extension_manifests.moc"
