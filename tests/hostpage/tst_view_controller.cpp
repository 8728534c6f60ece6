/*
 * Drives ViewController through a RecordingPageSurface, emitting its loadFinished and
 * messageReceived signals by hand. The checks look at the scripts the surface received and the
 * service calls counted in Calls. Each test calls viewDidLoad before emitting anything. The
 * services run on the global thread pool and their answers come back through the event loop, so
 * tests either poll with QTRY or call settle before comparing.
 */
#include "ProfileFixtures.h"
#include "RecordingPageSurface.h"

#include "hostpage/ExtensionSettingsOpener.h"
#include "hostpage/ViewController.h"
#include "platform/RecordingProcessStarter.h"

#include <QAtomicInt>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace veltrane;

namespace {

// Counts what the controller asked of the services. The services run on worker threads.
struct Calls
{
    QAtomicInt reads;
    QAtomicInt opens;
    int quits = 0; // main thread only
};

// state and opens are copied into the callbacks, but calls is captured by reference, so the Calls
// object must outlive every job the controller started.
ViewController::Services services(Calls &calls, std::optional<bool> state, bool opens = true)
{
    ViewController::Services s;
    s.readState = [&calls, state] {
        calls.reads.fetchAndAddOrdered(1);
        return state;
    };
    s.openSettings = [&calls, opens] {
        calls.opens.fetchAndAddOrdered(1);
        return opens;
    };
    s.quit = [&calls] { ++calls.quits; };
    return s;
}

// Lets every job the controller started finish and deliver its answer.
void settle()
{
    // Waiting on the pool first leaves each job's answer queued; processEvents then runs those
    // answers on the main thread. In the other order, an answer posted late would still be
    // undelivered when the test compares.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

} // namespace

// Lets std::optional<bool> be a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(std::optional<bool>)

class TestViewController : public QObject
{
    Q_OBJECT
private slots:
    void loadsItsOwnPage();
    void showsTheState_data();
    void showsTheState();
    void aFailedLoadShowsNothing();
    void openPreferencesOpensThenQuits_data();
    void openPreferencesOpensThenQuits();
    void otherMessagesAreIgnored_data();
    void otherMessagesAreIgnored();
    void aSecondPressOpensOnce();
    void opensTheBrowserWhereTheExtensionIs();
    void aControllerGoneBeforeTheStateIsQuiet();
};

void TestViewController::loadsItsOwnPage()
{
    RecordingPageSurface page;
    Calls calls;
    ViewController controller(&page, services(calls, true));
    controller.viewDidLoad();
    QCOMPARE(page.loaded(), QList<QUrl>{QUrl(u"qrc:/hostpage/Main.html"_qs)});
    settle();
    // Nothing is asked before the page has loaded.
    QCOMPARE(calls.reads.loadAcquire(), 0);
    QVERIFY(page.scripts().isEmpty());
}

void TestViewController::showsTheState_data()
{
    QTest::addColumn<std::optional<bool>>("state");
    QTest::addColumn<QStringList>("scripts");
    // The first argument is the state read; both known states send true as the second.
    QTest::addRow("enabled") << std::optional(true) << QStringList{u"show(true, true)"_qs};
    QTest::addRow("disabled") << std::optional(false) << QStringList{u"show(false, true)"_qs};
    // With no state known, the read still happens but no script reaches the page.
    QTest::addRow("unknown") << std::optional<bool>() << QStringList{};
}

void TestViewController::showsTheState()
{
    QFETCH(std::optional<bool>, state);
    QFETCH(QStringList, scripts);

    RecordingPageSurface page;
    Calls calls;
    ViewController controller(&page, services(calls, state));
    controller.viewDidLoad();
    emit page.loadFinished(true);
    // The read runs on a worker, so this polls until it has happened; settle then delivers its
    // answer as a script.
    QTRY_COMPARE(calls.reads.loadAcquire(), 1);
    settle();
    QCOMPARE(page.scripts(), scripts);
    QCOMPARE(calls.quits, 0);
}

void TestViewController::aFailedLoadShowsNothing()
{
    RecordingPageSurface page;
    Calls calls;
    ViewController controller(&page, services(calls, true));
    controller.viewDidLoad();
    // After a failed load the state is never read, so nothing reaches the page.
    emit page.loadFinished(false);
    settle();
    QCOMPARE(calls.reads.loadAcquire(), 0);
    QVERIFY(page.scripts().isEmpty());
}

void TestViewController::openPreferencesOpensThenQuits_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addRow("settings opened") << true;
    QTest::addRow("settings could not open") << false;
}

void TestViewController::openPreferencesOpensThenQuits()
{
    QFETCH(bool, opens);

    RecordingPageSurface page;
    Calls calls;
    ViewController controller(&page, services(calls, true, opens));
    controller.viewDidLoad();
    // No loadFinished is emitted here: the message is acted on whether or not the page has
    // finished loading.
    emit page.messageReceived(u"open-preferences"_qs);
    // Quit follows the worker's answer, so it is polled. It comes in both rows, so a failed open
    // still ends the program.
    QTRY_COMPARE(calls.quits, 1);
    QCOMPARE(calls.opens.loadAcquire(), 1);
}

void TestViewController::otherMessagesAreIgnored_data()
{
    QTest::addColumn<QVariant>("body");
    // Only a QString exactly equal to open-preferences counts. Other case, extra spaces, byte
    // arrays, and lists or maps holding that text are all rejected.
    QTest::addRow("other text") << QVariant(u"open-settings"_qs);
    QTest::addRow("other case") << QVariant(u"Open-Preferences"_qs);
    QTest::addRow("trailing space") << QVariant(u"open-preferences "_qs);
    QTest::addRow("empty text") << QVariant(QString());
    QTest::addRow("number") << QVariant(42.0);
    QTest::addRow("boolean") << QVariant(true);
    QTest::addRow("null") << QVariant();
    QTest::addRow("bytes, not text") << QVariant(QByteArray("open-preferences"));
    QTest::addRow("object holding the text")
        << QVariant(QVariantMap{{u"message"_qs, u"open-preferences"_qs}});
    QTest::addRow("list holding the text") << QVariant(QVariantList{u"open-preferences"_qs});
}

void TestViewController::otherMessagesAreIgnored()
{
    QFETCH(QVariant, body);

    RecordingPageSurface page;
    Calls calls;
    ViewController controller(&page, services(calls, true));
    controller.viewDidLoad();
    emit page.messageReceived(body);
    settle();
    QCOMPARE(calls.opens.loadAcquire(), 0);
    QCOMPARE(calls.quits, 0);
}

void TestViewController::aSecondPressOpensOnce()
{
    RecordingPageSurface page;
    Calls calls;
    ViewController controller(&page, services(calls, true));
    controller.viewDidLoad();
    emit page.messageReceived(u"open-preferences"_qs);
    // Both presses arrive before settle lets the first open finish, so the counts show that the
    // second press starts no new open.
    emit page.messageReceived(u"open-preferences"_qs);
    settle();
    QCOMPARE(calls.opens.loadAcquire(), 1);
    QCOMPARE(calls.quits, 1);
}

void TestViewController::opensTheBrowserWhereTheExtensionIs()
{
    QTemporaryDir home;
    // The real reader and opener run over a home whose Chromium profile has the extension with
    // state 0; the reader turns that into a disabled state, giving show(false, true).
    QVERIFY(fixtures::writeFiles(home.path(), {{u".config/chromium/Default/Preferences"_qs,
                                                fixtures::chromiumEntry(R"({"state":0})")}}));
    const UserFolders folders{home.path(), home.filePath(u".config"_qs)};
    RecordingProcessStarter starter({u"chromium"_qs});
    bool quit = false;

    RecordingPageSurface page;
    ViewController::Services s;
    // folders is copied into each callback. starter is captured by reference and outlives the
    // controller, since it is declared before it.
    s.readState = [folders] { return ExtensionStateReader(folders).read(); };
    s.openSettings = [folders, &starter] {
        return ExtensionSettingsOpener(folders, starter).open();
    };
    s.quit = [&] {
        // The browser has been asked before the program goes.
        QCOMPARE(starter.started().size(), 1);
        quit = true;
    };
    ViewController controller(&page, std::move(s));
    controller.viewDidLoad();
    emit page.loadFinished(true);
    QTRY_COMPARE(page.scripts(), QStringList{u"show(false, true)"_qs});

    emit page.messageReceived(u"open-preferences"_qs);
    QTRY_VERIFY(quit);
    const RecordingProcessStarter::Call call = starter.started().first();
    QCOMPARE(call.program, u"chromium"_qs);
    QCOMPARE(call.arguments, QStringList{u"chrome://extensions/?id="_qs +
                                         QLatin1StringView(build::ChromiumExtensionId)});
}

void TestViewController::aControllerGoneBeforeTheStateIsQuiet()
{
    RecordingPageSurface page;
    QSemaphore gate;
    // readState blocks on the semaphore, holding its job on a worker; openSettings and quit stay
    // empty because no message is sent.
    auto controller = std::make_unique<ViewController>(
        &page, ViewController::Services{[&gate] {
                                            gate.acquire();
                                            return std::optional(true);
                                        },
                                        {},
                                        {}});
    controller->viewDidLoad();
    emit page.loadFinished(true);
    // The controller is destroyed while the read is still blocked. If destruction waited for that
    // job, this line would never return, because the gate is released only afterwards.
    controller.reset();
    gate.release();
    settle();
    // The answer that arrives after destruction sends no script to the page.
    QVERIFY(page.scripts().isEmpty());
}

QTEST_GUILESS_MAIN(TestViewController)
#include "tst_view_controller.moc"
