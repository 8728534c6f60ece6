#include "AppTestSupport.h"

#include "app/ArgumentFrames.h"
#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/prctl.h>

#include <csignal>

using namespace veltrane;
using namespace veltrane::test;

namespace {

QString appPath()
{
    return QDir(QStringLiteral(VELTRANE_BIN_DIR)).filePath(QStringLiteral("menubar-app"));
}

} // namespace

// Real menubar-app processes under the offscreen platform, each test with its own home and
// runtime folder.
class TestSecondLaunch : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void framesRoundTrip_data();
    void framesRoundTrip();
    void framesBeyondTheLimitsAreRefused();

    void secondLaunchHandsOverItsArgumentsAndExits();
    void staleLockOfADeadInstanceIsTakenOver();
    void startupWritesTheHostManifests();
    void closingTheLastPanelLeavesTheAppRunning();
    void extensionPageStartsBesideTheApp();

private:
    QProcessEnvironment environment() const;
    bool startPrimary(const QString &program = appPath(), const QStringList &arguments = {});
    QString socketPath() const { return m_root->filePath(u"run/veltrane-menubar.socket"_qs); }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QProcess> m_primary;
};

void TestSecondLaunch::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QDir(m_root->path()).mkpath(u"run"_qs);
    QFile::setPermissions(m_root->filePath(u"run"_qs),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(m_root->path()).mkpath(u"home/.mozilla"_qs);
}

void TestSecondLaunch::cleanup()
{
    if (m_primary && m_primary->state() != QProcess::NotRunning) {
        m_primary->terminate();
        if (!m_primary->waitForFinished(10000))
            m_primary->kill();
    }
    m_primary.reset();
}

QProcessEnvironment TestSecondLaunch::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
    env.insert(u"HOME"_qs, m_root->filePath(u"home"_qs));
    env.insert(u"XDG_RUNTIME_DIR"_qs, m_root->filePath(u"run"_qs));
    env.insert(u"XDG_CONFIG_HOME"_qs, m_root->filePath(u"home/.config"_qs));
    env.insert(u"VELTRANE_CONFIG_DIR"_qs, m_root->filePath(u"config"_qs));
    // Nothing listens there: a start-up that tried the network would get a refused connection.
    env.insert(u"VELTRANE_SERVICE_BASE_URL"_qs, u"http://127.0.0.1:9"_qs);
    env.insert(u"VELTRANE_CROSSREF_ORIGIN"_qs, u"http://127.0.0.1:9"_qs);
    env.insert(u"VELTRANE_DOI_RESOLVER_ORIGIN"_qs, u"http://127.0.0.1:9"_qs);
    env.insert(u"QT_LOGGING_RULES"_qs, u"veltrane.app.info=true"_qs);
    env.insert(u"VELTRANE_STARTUP_TRACE"_qs, u"1"_qs);
    env.insert(u"VELTRANE_DEBUG_HOOKS"_qs, u"1"_qs);
    return env;
}

bool TestSecondLaunch::startPrimary(const QString &program, const QStringList &arguments)
{
    m_primary = std::make_unique<QProcess>();
    m_primary->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_primary->setProcessEnvironment(environment());
    m_primary->start(program, arguments);
    if (!m_primary->waitForStarted(10000))
        return false;
    // Listening means the start-up has got past the single-instance check.
    const bool up = QTest::qWaitFor(
        [this] {
            return QFile::exists(socketPath()) || m_primary->state() == QProcess::NotRunning;
        },
        30000);
    return up && m_primary->state() == QProcess::Running;
}

void TestSecondLaunch::framesRoundTrip_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("chunk");
    QTest::addRow("none") << QStringList{} << 1;
    QTest::addRow("one URL, whole") << QStringList{u"veltrane://import?doi=10.1000/xyz"_qs} << 1000;
    QTest::addRow("byte by byte") << QStringList{u"veltrane://open"_qs, u"é ☃ 𝔘"_qs} << 1;
    QTest::addRow("empty argument kept") << QStringList{QString(), u"x"_qs} << 3;
}

void TestSecondLaunch::framesRoundTrip()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, chunk);
    const QByteArray bytes = ArgumentFrames::encode(arguments);
    ArgumentFrames frames;
    for (qsizetype i = 0; i < bytes.size(); i += chunk)
        QVERIFY(frames.feed(bytes.mid(i, chunk)));
    QCOMPARE(frames.arguments(), arguments);
    QVERIFY(!frames.hasPartialFrame());
}

void TestSecondLaunch::framesBeyondTheLimitsAreRefused()
{
    char header[4];
    qToBigEndian<quint32>(ArgumentFrames::MaxFrameBytes + 1, header);
    ArgumentFrames oversized;
    QVERIFY(!oversized.feed(QByteArray(header, 4)));
    QVERIFY(oversized.broken());
    QVERIFY(!oversized.feed(ArgumentFrames::encode({u"later"_qs})));
    QVERIFY(oversized.arguments().isEmpty());

    ArgumentFrames many;
    const QStringList tooMany(ArgumentFrames::MaxFrames + 1, u"a"_qs);
    QVERIFY(!many.feed(ArgumentFrames::encode(tooMany)));
    QCOMPARE(many.arguments().size(), ArgumentFrames::MaxFrames);
}

void TestSecondLaunch::secondLaunchHandsOverItsArgumentsAndExits()
{
    // This test process is the running instance: what later launches hand over reaches the
    // application's one entry point for URLs.
    QTemporaryDir config;
    isolatePreferences(config);
    storeSession(u"jeton"_qs);
    const auto service = unreachableService();
    DelegateRig rig(service.get(), false, false);
    rig.delegate->setupStatusItem(nullptr);
    SingleInstance primary(m_root->filePath(u"run"_qs));
    QVERIFY(primary.tryLock());
    QVERIFY(primary.listen());
    connect(&primary, &SingleInstance::argumentsReceived, rig.delegate.get(),
            &AppDelegate::handleLaunchArguments);

    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(appPath(), {u"veltrane://import?doi=10.1234%2Fabc.5%2Fpdf"_qs,
                             u"veltrane://open"_qs});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE(rig.opened, (QStringList{u"doi:10.1234/abc.5"_qs, u"connexion"_qs}));
    // The second process left before building any window: it never logged a start-up.
    QVERIFY(!second.readAllStandardError().contains("no system tray"));

    // A client that breaks the framing is dropped and the instance keeps serving.
    QLocalSocket rogue;
    rogue.connectToServer(primary.socketPath());
    QVERIFY(rogue.waitForConnected(5000));
    rogue.write(QByteArray("\xff\xff\xff\xff", 4));
    QVERIFY(rogue.waitForBytesWritten(5000));
    QTRY_VERIFY(rogue.state() == QLocalSocket::UnconnectedState || rogue.waitForDisconnected(100));

    // A launch without a URL, signed out, brings the sign-in panel.
    clearSession();
    QProcess third;
    third.setProcessEnvironment(environment());
    third.start(appPath(), {});
    QVERIFY(third.waitForFinished(30000));
    QCOMPARE(third.exitCode(), 0);
    QTRY_COMPARE(rig.opened.size(), 3);
    QCOMPARE(rig.opened.last(), u"connexion"_qs);
}

void TestSecondLaunch::staleLockOfADeadInstanceIsTakenOver()
{
    // A process that has ended leaves its id in the lock file, as a crashed instance would.
    QProcess dead;
    dead.start(u"true"_qs, {});
    QVERIFY(dead.waitForFinished(5000));
    const qint64 deadPid = dead.processId() ? dead.processId() : 999999;
    QFile lock(m_root->filePath(u"run/veltrane-menubar.lock"_qs));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nmenubar-app\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile stale(socketPath());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    QVERIFY(startPrimary());
    // The socket file was already there: wait until the new instance answers on it.
    QLocalSocket probe;
    const bool answered = QTest::qWaitFor(
        [&] {
            if (m_primary->state() != QProcess::Running)
                return true;
            probe.connectToServer(socketPath());
            return probe.waitForConnected(200);
        },
        30000);
    QVERIFY(answered);
    QCOMPARE(m_primary->state(), QProcess::Running);
    QCOMPARE(probe.state(), QLocalSocket::ConnectedState);
}

void TestSecondLaunch::startupWritesTheHostManifests()
{
    QVERIFY(startPrimary());
    const QString manifest =
        m_root->filePath(u"home/.mozilla/native-messaging-hosts/fr.veltrane.companion.json"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(manifest), 20000);
    QFile file(manifest);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject m = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(m.value(u"path"_qs).toString(),
             QDir(QStringLiteral(VELTRANE_BIN_DIR)).filePath(u"extension-handler"_qs));
    // Browsers that never ran in this home get nothing.
    QVERIFY(!QDir(m_root->filePath(u"home/.config/google-chrome"_qs)).exists());
    QVERIFY(!QDir(m_root->filePath(u"home/snap"_qs)).exists());
}

void TestSecondLaunch::closingTheLastPanelLeavesTheAppRunning()
{
    QVERIFY(startPrimary());
    // No session is stored, so the start-up opens the sign-in panel; the debug hook opens it
    // again and closes it.
    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(appPath(), {u"--debug-panel-cycle"_qs});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log += m_primary->readAllStandardError()).contains("panel closed"),
                             20000);
    // Still there, and still answering.
    QVERIFY(m_primary->state() == QProcess::Running);
    QLocalSocket probe;
    probe.connectToServer(socketPath());
    QVERIFY(probe.waitForConnected(5000));
}

void TestSecondLaunch::extensionPageStartsBesideTheApp()
{
    // A copy of the app next to a stand-in page that notes each start: the real page needs a
    // web engine and would outlive the test.
    const QDir bin(m_root->filePath(u"bin"_qs));
    QVERIFY(bin.mkpath(u"."_qs));
    const QString app = bin.filePath(u"menubar-app"_qs);
    QVERIFY(QFile::copy(appPath(), app));
    QVERIFY(QFile::setPermissions(app, QFile::ReadOwner | QFile::ExeOwner));
    const QString starts = m_root->filePath(u"page-starts"_qs);
    QFile page(bin.filePath(u"extension-page"_qs));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("#!/bin/sh\necho \"started $#\" >> '" + starts.toUtf8() + "'\n");
    page.close();
    QVERIFY(page.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    const auto startLines = [&starts] {
        QFile f(starts);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
    };

    // The first launch asked for the page: it opens once the app is up.
    QVERIFY(startPrimary(app, {u"--extension-page"_qs}));
    QTRY_COMPARE_WITH_TIMEOUT(startLines(), 1, 20000);

    // The desktop action while the app runs: the running instance starts it.
    QProcess second;
    second.setProcessEnvironment(environment());
    second.start(app, {u"--extension-page"_qs});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(startLines(), 2, 20000);

    // A plain launch or a companion URL does not.
    QProcess third;
    third.setProcessEnvironment(environment());
    third.start(app, {u"veltrane://open"_qs});
    QVERIFY(third.waitForFinished(30000));
    QByteArray log;
    QTRY_VERIFY_WITH_TIMEOUT((log += m_primary->readAllStandardError()).contains("sign-in panel shown"),
                             20000);
    QCOMPARE(startLines(), 2);
    QFile f(starts);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("started 0\nstarted 0\n"));
}

QTEST_MAIN(TestSecondLaunch)
#include "tst_second_launch.moc"
