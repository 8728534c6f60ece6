// The preferences file: private from its creation, and value types kept across a reload.
#include "TestSupport.h"

#include "service/ErrorText.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>

#include <sys/stat.h>

using namespace veltrane;
using namespace veltrane::test;

namespace {

// Masks out everything but the permission bits so the result compares with 0600; a failed stat
// gives 0, which fails any such comparison.
mode_t modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    // isolateStore has to run before Preferences::store is first used, so it runs once ahead of
    // every test.
    void initTestCase() { isolateStore(); }

    void privateFromCreation();
    void typesKept_data();
    void typesKept();
    void tokenNeverLogged();
};

// Expects to run before anything else touches the store, since the file must not exist yet.
void TestPreferences::privateFromCreation()
{
    const QString path = Preferences::filePath();
    QVERIFY(!QFileInfo::exists(path));
    // A permissive umask must not widen the file either.
    const mode_t previous = ::umask(0);
    // The store's first use creates the file while the umask is 0, and the old mask is restored at
    // once so later steps are unaffected.
    QSettings &store = Preferences::store();
    ::umask(previous);
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(modeOf(path), mode_t(0600));

    store.setValue(QLatin1String(Preferences::SessionToken), QStringLiteral("secret"));
    store.sync();
    // sync reports write failures only through status, so NoError shows the token really reached
    // the file.
    QCOMPARE(store.status(), QSettings::NoError);
    QCOMPARE(modeOf(path), mode_t(0600));

    // A file left readable by others (an older run, a hand edit) is private again after the next
    // write.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadOther));
    store.setValue(QLatin1String(Preferences::UserName), QStringLiteral("Camille"));
    store.sync();
    QCOMPARE(modeOf(path), mode_t(0600));
}

void TestPreferences::typesKept_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("json");
    // Each row pairs a value with the exact JSON text expected in the file, so numbers, strings
    // and booleans must keep distinct types on disk.
    QTest::addRow("integer") << QVariant(qint64(12)) << "12";
    // Digits stored as a string must stay quoted and must not come back as a number.
    QTest::addRow("digits as text") << QVariant(QStringLiteral("12")) << "\"12\"";
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold, so this row fails if
    // the value passes through a double.
    QTest::addRow("large integer") << QVariant(qint64(9007199254740993)) << "9007199254740993";
    QTest::addRow("text") << QVariant(QStringLiteral("Élodie « Dupré »")) << "\"Élodie « Dupré »\"";
    QTest::addRow("empty text") << QVariant(QString()) << "\"\"";
    QTest::addRow("boolean") << QVariant(true) << "true";
}

void TestPreferences::typesKept()
{
    QFETCH(QVariant, value);
    QFETCH(QString, json);
    QSettings &store = Preferences::store();
    store.setValue(QStringLiteral("Probe"), value);
    store.sync();

    QFile file(Preferences::filePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject onDisk = QJsonDocument::fromJson(file.readAll()).object();
    // Only the probe value is serialized again, inside a one-key object, so the comparison does
    // not depend on the rest of the file or on key order.
    QCOMPARE(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("v"),
                                                          onDisk.value(QStringLiteral("Probe"))}})
                                   .toJson(QJsonDocument::Compact)),
             QStringLiteral("{\"v\":%1}").arg(json));

    // A second QSettings on the same file and format reads the file afresh instead of using the
    // store's cache.
    QSettings reread(Preferences::filePath(), store.format());
    const QVariant back = reread.value(QStringLiteral("Probe"));
    // Checked apart from the full comparison, so a string that turns into a number, or the
    // reverse, fails on its own line.
    QCOMPARE(back.typeId() == QMetaType::QString, value.typeId() == QMetaType::QString);
    QCOMPARE(back.toString(), value.toString());
    QCOMPARE(back, value);
}

void TestPreferences::tokenNeverLogged()
{
    // Even with every message of the area switched on, the token stays out of the log.
    static QStringList messages;
    messages.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("veltrane.service.debug=true"));
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { messages.append(text); });
    ScriptedServer server;
    holdToken(QStringLiteral("jeton-secret"));
    auto service = serviceFor(server);
    server.enqueue(QStringLiteral("/Ajax/InfoLogin.php"),
                   ScriptedReply::json(R"({"OK":false,"MSG":"x"})"));
    // Both the held token and the password go out in requests whose failing replies the service
    // then handles.
    run(service->verifySession());
    server.enqueue(QStringLiteral("/Ajax/Login.php"), ScriptedReply::json(R"({"OK":false})"));
    const auto failed =
        run(service->login(QStringLiteral("a@b.fr"), QStringLiteral("mot-de-passe")));
    // The handler and filter rules are restored before any QVERIFY can return early, so later
    // tests do not write into this list.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    // A non-empty list proves logging took place; without this check the loop below would pass on
    // nothing.
    QVERIFY(!messages.isEmpty());
    for (const QString &message : messages) {
        QVERIFY2(!message.contains(QLatin1String("jeton-secret")), qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("mot-de-passe")), qPrintable(message));
    }
    // The password must also stay out of the error text shown for the failed login.
    QVERIFY(!errorDescription(failed.error).contains(QLatin1String("mot-de-passe")));
}

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
