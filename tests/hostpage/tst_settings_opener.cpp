/*
 * Checks which browser ExtensionSettingsOpener starts, with what arguments, and what
 * DefaultBrowser reads from mimeapps.list, using homes built in a temporary folder. Each row
 * writes its files there with writeFiles, then passes the folder and its .config subfolder as
 * UserFolders. A RecordingProcessStarter built from the row's program list receives the opener's
 * launches. The rows show the order of choice: first a profile that holds the extension, then the
 * default browser, then any browser with a profile. Each choice is taken only if its program can
 * start.
 */
#include "ProfileFixtures.h"

#include "hostpage/DefaultBrowser.h"
#include "hostpage/ExtensionSettingsOpener.h"
#include "platform/RecordingProcessStarter.h"

#include <QTemporaryDir>
#include <QTest>

using namespace veltrane;
using namespace veltrane::fixtures;

namespace {

// Paths are relative to the temporary home each row writes into: a Firefox profile list, the
// add-on list of profile "p", Google Chrome's default Preferences, and mimeapps.list under the
// config folder given to the opener.
const QString FirefoxIni = u".mozilla/firefox/profiles.ini"_qs;
const QString FirefoxExt = u".mozilla/firefox/p/extensions.json"_qs;
const QString ChromePrefs = u".config/google-chrome/Default/Preferences"_qs;
const QString MimeApps = u".config/mimeapps.list"_qs;

// This is the argument expected for a Chromium-family browser: its extensions page, narrowed to
// the extension id from the build.
QString chromiumPage()
{
    return u"chrome://extensions/?id="_qs + QLatin1StringView(build::ChromiumExtensionId);
}

} // namespace

class TestSettingsOpener : public QObject
{
    Q_OBJECT
private slots:
    void opensWhereTheExtensionIs_data();
    void opensWhereTheExtensionIs();
    void defaultBrowserFromMimeApps_data();
    void defaultBrowserFromMimeApps();
};

void TestSettingsOpener::opensWhereTheExtensionIs_data()
{
    // Files maps a path under the home to its content. onPath is the set of programs the recording
    // starter lets start, so a browser with a profile but missing from this list fails to launch.
    QTest::addColumn<Files>("files");
    QTest::addColumn<QStringList>("onPath");
    // The command that started, program first, or empty when none did.
    QTest::addColumn<QStringList>("started");

    const QStringList all{u"firefox"_qs, u"google-chrome"_qs, u"chromium"_qs, u"flatpak"_qs};
    // Firefox has a profile "p" whose add-on list is empty, so the extension counts as absent
    // there; most rows start from these files.
    const Files firefoxAbsent{{FirefoxIni, firefoxIni("p")}, {FirefoxExt, R"({"addons":[]})"}};

    Files chromeDisabled = firefoxAbsent;
    // Chrome's Preferences holds an entry for the extension. The first row shows that this entry
    // outweighs Firefox being the https default.
    chromeDisabled.insert(ChromePrefs, chromiumEntry(R"({"state":0})"));
    chromeDisabled.insert(MimeApps,
                          "[Default Applications]\nx-scheme-handler/https=firefox.desktop\n");
    QTest::addRow("installed in chrome, firefox is the default")
        << chromeDisabled << all << QStringList{u"google-chrome"_qs, chromiumPage()};

    // These are the same files, but only firefox can start, so the opener falls back to Firefox's
    // add-ons page instead of giving up.
    Files chromeMissing = chromeDisabled;
    QTest::addRow("installed in chrome, but chrome cannot start")
        << chromeMissing << QStringList{u"firefox"_qs}
        << QStringList{u"firefox"_qs, u"about:addons"_qs};

    Files defaultChromium = firefoxAbsent;
    // Added Associations is ignored. The Default Applications text/html list is read first entry
    // first, so chromium wins even though Firefox has a profile.
    defaultChromium.insert(MimeApps,
                           "[Added Associations]\nx-scheme-handler/https=firefox.desktop;\n"
                           "[Default Applications]\ntext/html=chromium.desktop;firefox.desktop;\n");
    QTest::addRow("installed nowhere: the default browser")
        << defaultChromium << all << QStringList{u"chromium"_qs, chromiumPage()};

    QTest::addRow("installed nowhere, no default: a browser with profiles")
        << firefoxAbsent << all << QStringList{u"firefox"_qs, u"about:addons"_qs};

    QTest::addRow("the program's other name") << firefoxAbsent << QStringList{u"firefox-esr"_qs}
                                              << QStringList{u"firefox-esr"_qs, u"about:addons"_qs};

    // Only snap is on the path; the profile under snap/firefox/common makes the opener start
    // Firefox through snap run.
    QTest::addRow("firefox snap through snap run")
        << Files{{u"snap/firefox/common/.mozilla/firefox/profiles.ini"_qs, firefoxIni("p")},
                 {u"snap/firefox/common/.mozilla/firefox/p/extensions.json"_qs,
                  firefoxAddon(true, false)}}
        << QStringList{u"snap"_qs}
        << QStringList{u"snap"_qs, u"run"_qs, u"firefox"_qs, u"about:addons"_qs};

    // A Chromium profile under the flatpak app folder leads to flatpak run with the app id, even
    // though a plain chromium is on the path too.
    QTest::addRow("chromium flatpak")
        << Files{{u".var/app/org.chromium.Chromium/config/chromium/Default/Preferences"_qs,
                  chromiumEntry(R"({"state":1})")}}
        << all
        << QStringList{u"flatpak"_qs, u"run"_qs, u"org.chromium.Chromium"_qs, chromiumPage()};

    // Programs on the path with no profile and no default start nothing, and open() returns false.
    QTest::addRow("no browser anywhere") << Files{} << all << QStringList{};
    QTest::addRow("browsers found, none can start")
        << chromeDisabled << QStringList{} << QStringList{};
}

void TestSettingsOpener::opensWhereTheExtensionIs()
{
    QFETCH(Files, files);
    QFETCH(QStringList, onPath);
    QFETCH(QStringList, started);

    QTemporaryDir home;
    QVERIFY(writeFiles(home.path(), files));
    RecordingProcessStarter starter(QSet<QString>(onPath.cbegin(), onPath.cend()));
    ExtensionSettingsOpener opener({home.path(), home.filePath(u".config"_qs)}, starter);

    QCOMPARE(opener.open(), !started.isEmpty());
    // started() holds only the launches that succeeded, while calls() also records each attempt
    // made before one did.
    const QList<RecordingProcessStarter::Call> ok = starter.started();
    if (started.isEmpty()) {
        QVERIFY(ok.isEmpty());
        return;
    }
    QCOMPARE(ok.size(), 1);
    QCOMPARE(QStringList{ok.first().program} + ok.first().arguments, started);
    // Nothing is tried after the browser that started.
    QCOMPARE(starter.calls().last(), ok.first());
}

void TestSettingsOpener::defaultBrowserFromMimeApps_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("desktopId");
    QTest::addColumn<QString>("browser");

    // The https handler names the flatpak Firefox desktop id, which find() maps to its known name.
    QTest::addRow("user's https handler")
        << Files{{MimeApps,
                  "[Default Applications]\nx-scheme-handler/https=org.mozilla.firefox.desktop\n"}}
        << u"org.mozilla.firefox.desktop"_qs << u"Firefox (flatpak)"_qs;
    // With only this file present, the mimeapps.list under .local/share/applications is read, and
    // an http handler counts as well as https.
    QTest::addRow("older place")
        << Files{{u".local/share/applications/mimeapps.list"_qs,
                  "[Default Applications]\nx-scheme-handler/http=brave-browser.desktop\n"}}
        << u"brave-browser.desktop"_qs << u"Brave"_qs;
    QTest::addRow("only added, not default")
        << Files{{MimeApps, "[Added Associations]\nx-scheme-handler/https=firefox.desktop\n"}}
        << QString() << QString();
    // An unknown desktop id is still returned, but find() gives null, so the expected name is
    // empty.
    QTest::addRow("a browser we do not know")
        << Files{{MimeApps, "[Default Applications]\nx-scheme-handler/https=epiphany.desktop\n"}}
        << u"epiphany.desktop"_qs << QString();
    // Lines with no key, no value or no '=' yield no id, even inside Default Applications.
    QTest::addRow("garbage")
        << Files{{MimeApps, "==\n[[[\n[Default Applications]\n=x\n;\nx-scheme-handler/https\n"}}
        << QString() << QString();
}

void TestSettingsOpener::defaultBrowserFromMimeApps()
{
    QFETCH(Files, files);
    QFETCH(QString, desktopId);
    QFETCH(QString, browser);

    QTemporaryDir home;
    QVERIFY(writeFiles(home.path(), files));
    const UserFolders folders{home.path(), home.filePath(u".config"_qs)};
    QCOMPARE(DefaultBrowser::desktopId(folders), desktopId);
    const KnownBrowser *found = DefaultBrowser::find(folders);
    QCOMPARE(found ? found->name : QString(), browser);
}

QTEST_GUILESS_MAIN(TestSettingsOpener)
#include "tst_settings_opener.moc"
