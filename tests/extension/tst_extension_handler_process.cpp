// The real extension-handler as the browser runs it: frames on standard input, replies on
// standard output, URLs handed to whatever `xdg-open` comes first on PATH.

#include "extension/NativeMessagingHost.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstring>

namespace {

// Writes the length as 4 raw bytes in the host's own byte order, which is how native messaging
// frames are prefixed. On a little-endian machine, 20 becomes 14 00 00 00.
QByteArray prefix(std::uint32_t length)
{
    QByteArray bytes(sizeof length, '\0');
    std::memcpy(bytes.data(), &length, sizeof length);
    return bytes;
}

// A frame is a uint32 length prefix holding the body's size, followed by the body.
QByteArray frame(const QByteArray &body)
{
    return prefix(std::uint32_t(body.size())) + body;
}

// The expected standard output after count messages. Each reply is the framed "{}", 6 bytes (a
// 4-byte prefix plus 2), so replies(8) is 48 bytes.
QByteArray replies(int count)
{
    return frame("{}").repeated(count);
}

} // namespace

// Runs the built extension-handler executable as a child process and checks its exit code, its
// framed output, and the URLs the fake opener logged.
class TestExtensionHandlerProcess : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function. m_dir lives as long as the test object, so each run removes
    // the old log and rewrites the script.
    void init();
    void severalMessagesInOneRun();
    void replyIsSentBeforeTheNextMessage();
    void endOfInput_data();
    void endOfInput();
    void oversizedLengthEndsAtOnce_data();
    void oversizedLengthEndsAtOnce();
    void messageAtTheSizeLimitIsServed();

private:
    void start(QProcess &process, const QString &inputFile = {});
    void finish(QProcess &process);
    QStringList openedUrls() const;

    QTemporaryDir m_dir;
    QString m_openLog;
};

void TestExtensionHandlerProcess::init()
{
    QVERIFY(m_dir.isValid());
    m_openLog = m_dir.filePath(QStringLiteral("opened.txt"));
    QFile::remove(m_openLog);
    // Chatty on standard output and hungry for standard input, like some real openers:
    // neither may disturb the host's frames.
    QFile script(m_dir.filePath(QStringLiteral("xdg-open")));
    QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The script prints a line, reads its standard input to the end, then appends its first
    // argument as one line to the log file named by the environment variable. openedUrls later
    // splits that file.
    script.write("#!/bin/sh\n"
                 "echo 'opening from the fake opener'\n"
                 "cat >/dev/null\n"
                 "printf '%s\\n' \"$1\" >> \"$VELTRANE_FAKE_OPEN_LOG\"\n");
    script.close();
    // Owner execute permission lets the host run the script when it finds it on PATH.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// With an inputFile, the host reads its standard input from that file instead of from writes
// through QProcess.
void TestExtensionHandlerProcess::start(QProcess &process, const QString &inputFile)
{
    if (!inputFile.isEmpty())
        process.setStandardInputFile(inputFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The temp dir goes before the inherited PATH, so the fake xdg-open is found ahead of any
    // system one.
    env.insert(QStringLiteral("PATH"), m_dir.path() + QLatin1Char(':') + env.value("PATH"));
    env.insert(QStringLiteral("VELTRANE_FAKE_OPEN_LOG"), m_openLog);
    process.setProcessEnvironment(env);
    process.setProgram(QStringLiteral(VELTRANE_BIN_DIR "/extension-handler"));
    // Browsers pass the manifest path and the extension's id; the host ignores them.
    process.setArguments({QStringLiteral("/tmp/fr.veltrane.companion.json"),
                          QStringLiteral("fr.veltrane.companion.extension@veltrane.fr")});
    process.start();
    QVERIFY(process.waitForStarted());
}

void TestExtensionHandlerProcess::finish(QProcess &process)
{
    // Waits up to 30 s for the host to exit. A crash fails the NormalExit check.
    QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, 30000);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
}

// A missing log means no opener has run yet, which gives an empty list. Sorting makes the
// comparison order-free, so expected lists are written in sorted order.
QStringList TestExtensionHandlerProcess::openedUrls() const
{
    QFile file(m_openLog);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList urls = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // Each opener runs detached, so they may finish in any order.
    urls.sort();
    return urls;
}

// Eight frames, only three of them served. Not JSON, wrong letter case, an empty body, an array
// and an empty DOI all open nothing but still get a reply, hence replies(8). Key order and extra
// fields do not matter.
void TestExtensionHandlerProcess::severalMessagesInOneRun()
{
    QProcess host;
    start(host);
    host.write(frame(R"({"action":"importDoi","doi":"10.1000/a&b"})"));
    host.write(frame(R"({"action":"openApp","doi":"x"})"));
    host.write(frame("this is not JSON"));
    host.write(frame(R"({"action":"importdoi","doi":"10.1000/ignored"})"));
    host.write(frame(""));
    host.write(frame(R"(["openApp"])"));
    host.write(frame(R"({"action":"importDoi","doi":""})"));
    host.write(frame(R"({"doi":"10.1000/c d","action":"importDoi","extra":[1,2]})"));

    const QStringList expected{QStringLiteral("veltrane://import?doi=10.1000/a%26b"),
                               QStringLiteral("veltrane://import?doi=10.1000/c%20d"),
                               QStringLiteral("veltrane://open")};
    QTRY_COMPARE_WITH_TIMEOUT(openedUrls(), expected, 30000);
    // The openers have written their chatter by now; closing the input lets the host end.
    host.closeWriteChannel();
    finish(host);
    QCOMPARE(host.exitCode(), 0);
    QCOMPARE(host.readAllStandardOutput(), replies(8));
}

void TestExtensionHandlerProcess::replyIsSentBeforeTheNextMessage()
{
    QProcess host;
    start(host);
    host.write(frame(R"({"action":"nothing"})"));
    // The input stays open: the reply must not wait for more input or for the end.
    QTRY_COMPARE_WITH_TIMEOUT(host.bytesAvailable(), qint64(replies(1).size()), 30000);
    QCOMPARE(host.readAllStandardOutput(), replies(1));
    host.write(frame(R"({"action":"nothing"})"));
    QTRY_COMPARE_WITH_TIMEOUT(host.bytesAvailable(), qint64(replies(1).size()), 30000);
    host.closeWriteChannel();
    finish(host);
    QCOMPARE(host.exitCode(), 0);
}

// The input is written and then closed. The exit code is 0 only when input ends on a frame
// boundary, empty input included. Ending inside a prefix or a body gives 1, after replies to the
// complete frames before it.
void TestExtensionHandlerProcess::endOfInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("replyCount");

    const QByteArray ok = frame(R"({"action":"nothing"})");
    QTest::addRow("no input at all") << QByteArray() << 0 << 0;
    QTest::addRow("between frames") << ok + ok << 0 << 2;
    QTest::addRow("inside the first prefix") << prefix(20).left(2) << 1 << 0;
    QTest::addRow("inside a later prefix") << ok + prefix(20).left(3) << 1 << 1;
    QTest::addRow("inside a body") << ok + prefix(20) + QByteArray(R"({"action")") << 1 << 1;
    // A prefix announcing 20 bytes followed by end of input counts as a cut-short frame, even with
    // no body bytes sent.
    QTest::addRow("right after a prefix") << prefix(20) << 1 << 0;
}

void TestExtensionHandlerProcess::endOfInput()
{
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(int, replyCount);

    QProcess host;
    start(host);
    host.write(input);
    host.closeWriteChannel();
    finish(host);
    QCOMPARE(host.exitCode(), exitCode);
    QCOMPARE(host.readAllStandardOutput(), replies(replyCount));
}

void TestExtensionHandlerProcess::oversizedLengthEndsAtOnce_data()
{
    QTest::addColumn<std::uint32_t>("length");
    // MaxMessageLength + 1 and 0xFFFFFFFF are both above the limit.
    QTest::addRow("one byte over the limit") << veltrane::NativeMessagingHost::MaxMessageLength + 1;
    QTest::addRow("largest length") << std::uint32_t(0xFFFFFFFFu);
}

// The input is never closed here, so finish passes only if the host exits by itself once it reads
// the oversized prefix: code 1, with a reply only for the first frame.
void TestExtensionHandlerProcess::oversizedLengthEndsAtOnce()
{
    QFETCH(std::uint32_t, length);

    QProcess host;
    start(host);
    host.write(frame(R"({"action":"nothing"})") + prefix(length) + QByteArray("{\"action\""));
    // The input stays open: the host must give up on the announced frame, not wait for it.
    finish(host);
    QCOMPARE(host.exitCode(), 1);
    QCOMPARE(host.readAllStandardOutput(), replies(1));
}

void TestExtensionHandlerProcess::messageAtTheSizeLimitIsServed()
{
    // The body is padded with spaces to exactly MaxMessageLength bytes. Trailing whitespace still
    // parses as JSON, so the frame is MaxMessageLength + 4 bytes.
    QByteArray body = R"({"action":"openApp"})";
    body.append(
        QByteArray(qsizetype(veltrane::NativeMessagingHost::MaxMessageLength) - body.size(), ' '));
    // From a file: pushing 64 MiB through QProcess's write buffer takes far longer.
    QFile input(m_dir.filePath(QStringLiteral("large-frame")));
    QVERIFY(input.open(QIODevice::WriteOnly));
    QCOMPARE(input.write(frame(body)), qint64(body.size()) + 4);
    input.close();

    QProcess host;
    // Input comes from the file, so end of input falls right after the one frame and the host
    // exits with 0.
    start(host, input.fileName());
    finish(host);
    QCOMPARE(host.exitCode(), 0);
    QCOMPARE(host.readAllStandardOutput(), replies(1));
    // The opener runs detached and may log after the host has exited, so the check is retried.
    QTRY_COMPARE_WITH_TIMEOUT(openedUrls(), QStringList{QStringLiteral("veltrane://open")}, 30000);
}

QTEST_GUILESS_MAIN(TestExtensionHandlerProcess)
#include "tst_extension_handler_process.moc"
