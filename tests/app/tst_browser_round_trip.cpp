// Saving from the browser as the browser does it, with every piece real: a native-messaging
// frame to extension-handler, whose xdg-open finds the application's .desktop file in the
// test's own data folder, which hands the URL to the running menubar-app, which opens the DOI
// panel and fetches the DOI from the stand-in.
#include "StandinProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/prctl.h>

#include <csignal>

using namespace veltrane::test;

namespace {

// Path of a built executable in the build's binary directory.
QString binary(const char *name)
{
    return QDir(QStringLiteral(VELTRANE_BIN_DIR)).filePath(QLatin1StringView(name));
}

// A native-messaging frame: the compact JSON body preceded by its length as 4 little-endian bytes,
// so a body of {} gives 02 00 00 00 and then {}.
QByteArray frame(const QJsonObject &message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), out.data());
    return out + body;
}

} // namespace

// One menubar-app process runs for the whole case; each test reaches it only through a new
// extension-handler, and m_appLog collects the app's merged output.
class TestBrowserRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void importDoiOpensTheDOIPanelForTheCleanedDOI();
    void openAppShowsTheSignInPanel();

private:
    QProcessEnvironment environment() const;
    bool sendToHandler(const QJsonObject &message);

    StandinProcess m_standin;
    QTemporaryDir m_root;
    QProcess m_app;
    QByteArray m_appLog;
};

QProcessEnvironment TestBrowserRoundTrip::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The host's desktop-session variables are removed, so xdg-open does not take a
    // desktop-specific path from the session running the tests.
    for (const char *desktop : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                "GNOME_DESKTOP_SESSION_ID", "XDG_SESSION_DESKTOP"})
        env.remove(QLatin1StringView(desktop));
    env.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("config-home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root.filePath(QStringLiteral("data-home")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), m_root.filePath(QStringLiteral("data-dirs")));
    env.insert(QStringLiteral("VELTRANE_CONFIG_DIR"), m_root.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("VELTRANE_SERVICE_BASE_URL"), m_standin.url().toString());
    env.insert(QStringLiteral("VELTRANE_CROSSREF_ORIGIN"), m_standin.url().toString());
    env.insert(QStringLiteral("VELTRANE_DOI_RESOLVER_ORIGIN"), m_standin.url().toString());
    // xdg-open consults scheme handlers only when a display is named; the application itself
    // draws offscreen.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Turns on the app's info logging, which the sign-in test searches for its message.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("veltrane.app.info=true"));
    // The .desktop file names menubar-app by name, as an installed one does.
    env.insert(QStringLiteral("PATH"),
               QStringLiteral(VELTRANE_BIN_DIR) + QLatin1Char(':') + env.value("PATH"));
    return env;
}

void TestBrowserRoundTrip::initTestCase()
{
    // Missing xdg-utils fails the case instead of skipping it.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QFAIL("xdg-utils is missing: scripts/install-deps.sh installs it");
    QVERIFY(m_root.isValid());
    QVERIFY(m_standin.start());
    const QDir root(m_root.path());
    for (const char *dir : {"home", "run", "config-home", "data-home/applications", "data-dirs",
                            "config"})
        QVERIFY(root.mkpath(QLatin1StringView(dir)));
    // The runtime folder is restricted to its owner, as the XDG base directory rules require of a
    // runtime directory.
    QFile::setPermissions(root.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The application's own .desktop file, registered as the handler of the scheme the way
    // `cmake --install` registers it.
    const QString desktopFile = root.filePath(QStringLiteral("data-home/applications/veltrane.desktop"));
    QVERIFY(QFile::copy(QStringLiteral(VELTRANE_SOURCE_DIR "/resources/veltrane.desktop"),
                        desktopFile));
    QProcess mime;
    mime.setProcessEnvironment(environment());
    mime.start(QStringLiteral("xdg-mime"), {QStringLiteral("default"),
                                            QStringLiteral("veltrane.desktop"),
                                            QStringLiteral("x-scheme-handler/veltrane")});
    QVERIFY(mime.waitForFinished(30000));
    QCOMPARE(mime.exitCode(), 0);

    // A signed-in user: the session the stand-in gives the demo account.
    QProcess login;
    login.start(QStringLiteral("curl"),
                {QStringLiteral("-s"), QStringLiteral("--data"),
                 QStringLiteral("email=demo%40veltrane.test&password=veltrane"),
                 m_standin.url().toString() + QStringLiteral("/Ajax/Login.php")});
    QVERIFY(login.waitForFinished(30000));
    const QString token =
        QJsonDocument::fromJson(login.readAllStandardOutput()).object().value("sessionCon").toString();
    QVERIFY(!token.isEmpty());
    QFile prefs(root.filePath(QStringLiteral("config/preferences.json")));
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    // The token is written before menubar-app starts, so the app starts signed in.
    prefs.write(QJsonDocument(QJsonObject{{"VeltraSessionToken", token}}).toJson());
    prefs.close();
    prefs.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    // The kernel sends SIGTERM to the app if this test process dies, so a crashed run leaves no
    // app behind.
    m_app.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_app.setProcessEnvironment(environment());
    m_app.setProcessChannelMode(QProcess::MergedChannels);
    // Channels are merged, so readyRead collects stdout and stderr into one log.
    connect(&m_app, &QProcess::readyRead, this, [this] { m_appLog += m_app.readAll(); });
    m_app.start(binary("menubar-app"), {});
    QVERIFY(m_app.waitForStarted(10000));
    // Waits up to 30 s for the app's socket in the runtime folder before any test sends a message.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(root.filePath(QStringLiteral("run/veltrane-menubar.socket"))),
                             30000);
}

void TestBrowserRoundTrip::cleanupTestCase()
{
    // Asks the app to end, and kills it if it hasn't ended within 10 s.
    if (m_app.state() != QProcess::NotRunning) {
        m_app.terminate();
        if (!m_app.waitForFinished(10000))
            m_app.kill();
    }
}

// Runs one handler per message. Closing the write channel ends its input so it exits; a start or
// finish timeout, a wrong reply or an unclean exit returns false.
bool TestBrowserRoundTrip::sendToHandler(const QJsonObject &message)
{
    QProcess handler;
    handler.setProcessEnvironment(environment());
    handler.start(binary("extension-handler"), {});
    if (!handler.waitForStarted(10000))
        return false;
    handler.write(frame(message));
    handler.closeWriteChannel();
    if (!handler.waitForFinished(30000))
        return false;
    // One empty reply per message, and a clean exit at the end of the input.
    return handler.readAllStandardOutput() == QByteArray("\x02\x00\x00\x00{}", 6) &&
           handler.exitStatus() == QProcess::NormalExit && handler.exitCode() == 0;
}

void TestBrowserRoundTrip::importDoiOpensTheDOIPanelForTheCleanedDOI()
{
    QVERIFY(sendToHandler({{"action", "importDoi"}, {"doi", "10.1000/vt.2019.014/pdf"}}));
    const QString fetch =
        QStringLiteral("GET /works/10.1000/vt.2019.014/transform/application/vnd.citationstyles.csl+json");
    QTRY_VERIFY2_WITH_TIMEOUT(m_standin.requestCount(fetch) == 1,
                              qPrintable(m_standin.requests().join(u'\n') + "\n" + m_appLog), 30000);
}

void TestBrowserRoundTrip::openAppShowsTheSignInPanel()
{
    // Cleared first, so only output caused by this message is searched.
    m_appLog.clear();
    QVERIFY(sendToHandler({{"action", "openApp"}}));
    QTRY_VERIFY2_WITH_TIMEOUT(m_appLog.contains("sign-in panel shown"), m_appLog.constData(), 30000);
}

QTEST_GUILESS_MAIN(TestBrowserRoundTrip)
#include "tst_browser_round_trip.moc"
