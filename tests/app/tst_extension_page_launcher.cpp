/*
 * Checks that ExtensionPageLauncher starts the extension page only when "--extension-page" appears
 * as a whole argument, and reports through handle's result whether it started. A
 * RecordingProcessStarter records each start it is asked for and knows which program paths exist.
 * The tests check the recorded calls: none when the option is absent, and one by full path inside
 * the launcher's folder when it is present.
 */
#include "app/ExtensionPageLauncher.h"
#include "platform/RecordingProcessStarter.h"

#include <QTest>

using namespace veltrane;

class TestExtensionPageLauncher : public QObject
{
    Q_OBJECT
private slots:
    void startsThePageWhenAsked_data();
    void startsThePageWhenAsked();
    void aPageThatCannotStartIsReported();
};

void TestExtensionPageLauncher::startsThePageWhenAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("starts");
    QTest::addRow("the option alone") << QStringList{u"--extension-page"_qs} << true;
    QTest::addRow("the option beside a URL")
        << QStringList{u"veltrane://open"_qs, u"--extension-page"_qs} << true;
    QTest::addRow("no arguments") << QStringList{} << false;
    QTest::addRow("a URL only") << QStringList{u"veltrane://import?doi=10.1/x"_qs} << false;
    // Only an argument equal to the option counts: one with a suffix, a prefix of it, or the
    // option inside a URL does not.
    QTest::addRow("an option that only starts alike")
        << QStringList{u"--extension-page=x"_qs, u"--extension"_qs} << false;
    QTest::addRow("inside a URL") << QStringList{u"veltrane://open?--extension-page"_qs} << false;
}

void TestExtensionPageLauncher::startsThePageWhenAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, starts);

    // The only path this starter treats as existing is the page inside the folder given to the
    // launcher.
    RecordingProcessStarter starter({u"/opt/veltrane/bin/extension-page"_qs});
    ExtensionPageLauncher launcher(starter, u"/opt/veltrane/bin"_qs);
    QCOMPARE(launcher.handle(arguments), starts);
    // When the page starts, exactly one call is expected, with this program path, no arguments and
    // its third field true.
    const QList<RecordingProcessStarter::Call> expected =
        starts ? QList<RecordingProcessStarter::Call>{{u"/opt/veltrane/bin/extension-page"_qs,
                                                       {},
                                                       true}}
               : QList<RecordingProcessStarter::Call>{};
    QCOMPARE(starter.calls(), expected);
}

void TestExtensionPageLauncher::aPageThatCannotStartIsReported()
{
    RecordingProcessStarter starter; // nothing exists
    ExtensionPageLauncher launcher(starter, u"/nowhere"_qs);
    QVERIFY(!launcher.handle({u"--extension-page"_qs}));
    // The start is still attempted and recorded once, even though handle returns false.
    QCOMPARE(starter.calls().size(), 1);
    // Never a bare name looked up in PATH: another program could answer to it.
    QCOMPARE(starter.calls().first().program, u"/nowhere/extension-page"_qs);
}

QTEST_GUILESS_MAIN(TestExtensionPageLauncher)
#include "tst_extension_page_launcher.moc"
