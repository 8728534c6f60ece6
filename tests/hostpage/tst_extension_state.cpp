/*
 * Checks what ExtensionStateReader concludes from browser profiles. Each row writes its files into
 * a fresh temporary home, builds UserFolders from that home and its .config, and compares read()
 * with the expected value. The std::optional<bool> result becomes -1, 0 or 1 so rows can hold a
 * plain int. A second test sets HOME and XDG_CONFIG_HOME and reads through
 * UserFolders::fromEnvironment.
 */
#include "ProfileFixtures.h"

#include "hostpage/ExtensionStateReader.h"

#include <QTemporaryDir>
#include <QTest>

using namespace veltrane;
using namespace veltrane::fixtures;

namespace {
// Stands for std::nullopt, meaning the reader could not decide.
constexpr int Unknown = -1;
constexpr int Off = 0;
constexpr int On = 1;

const QString FirefoxRoot = u".mozilla/firefox/"_qs;
const QString ChromeProfile = u".config/google-chrome/Default/"_qs;
} // namespace

class TestExtensionState : public QObject
{
    Q_OBJECT
private slots:
    void stateFromProfiles_data();
    void stateFromProfiles();
    void configHomeFollowsTheEnvironmentVariable();
};

void TestExtensionState::stateFromProfiles_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<int>("expected");

    const QByteArray ini = firefoxIni("abcd.default-release");
    const QString ffExt = FirefoxRoot + u"abcd.default-release/extensions.json"_qs;

    QTest::addRow("no browser at all") << Files{{u"Documents/notes.txt"_qs, "x"}} << Unknown;
    QTest::addRow("firefox: installed and enabled")
        << Files{{FirefoxRoot + u"profiles.ini"_qs, ini}, {ffExt, firefoxAddon(true, false)}} << On;
    QTest::addRow("firefox: disabled by the user")
        << Files{{FirefoxRoot + u"profiles.ini"_qs, ini}, {ffExt, firefoxAddon(false, true)}}
        << Off;
    QTest::addRow("firefox: blocked by the browser, not by the user")
        << Files{{FirefoxRoot + u"profiles.ini"_qs, ini}, {ffExt, firefoxAddon(false, false)}}
        << Off;
    // An id that only contains ours, here "x" plus it, does not count. The add-on is absent, which
    // reads as Off rather than Unknown.
    QTest::addRow("firefox: absent, another add-on with a longer id")
        << Files{{FirefoxRoot + u"profiles.ini"_qs, ini},
                 {ffExt, firefoxAddon(true, false, "x@FIREFOX_ID@")}}
        << Off;
    // A profile folder without extensions.json gives Off. A profile listed but missing from disk
    // gives Unknown instead.
    QTest::addRow("firefox: profile without extensions.json")
        << Files{{FirefoxRoot + u"profiles.ini"_qs, ini},
                 {FirefoxRoot + u"abcd.default-release/prefs.js"_qs, ""}}
        << Off;
    // Unparseable JSON, or an addons value that is not a list, gives Unknown.
    QTest::addRow("firefox: broken JSON")
        << Files{{FirefoxRoot + u"profiles.ini"_qs, ini}, {ffExt, R"({"addons":[{"id":)"}}
        << Unknown;
    QTest::addRow("firefox: addons is not a list")
        << Files{{FirefoxRoot + u"profiles.ini"_qs, ini}, {ffExt, R"({"addons":{"id":1}})"}}
        << Unknown;
    QTest::addRow("firefox: profile listed but gone")
        << Files{{FirefoxRoot + u"profiles.ini"_qs, firefoxIni("gone.default")}} << Unknown;
    // Every [ProfileN] section is read. Being enabled in the second profile gives On, even though
    // the first profile is disabled.
    QTest::addRow("firefox: several profiles, enabled in the second")
        << Files{{FirefoxRoot + u"profiles.ini"_qs,
                  firefoxIni("one") + "\n[Profile1]\nName=two\nIsRelative=1\nPath=two\n"},
                 {FirefoxRoot + u"one/extensions.json"_qs, firefoxAddon(false, true)},
                 {FirefoxRoot + u"two/extensions.json"_qs, firefoxAddon(true, false)}}
        << On;
    // With IsRelative=0 the path is taken as absolute once @HOME@ is expanded, and the comma stays
    // part of the folder name.
    QTest::addRow("firefox: absolute profile path with a comma")
        << Files{{FirefoxRoot + u"profiles.ini"_qs,
                  "[Profile0]\nIsRelative=0\nPath=@HOME@/elsewhere/a,b\n"},
                 {u"elsewhere/a,b/extensions.json"_qs, firefoxAddon(true, false)}}
        << On;
    QTest::addRow("firefox snap: enabled")
        << Files{{u"snap/firefox/common/.mozilla/firefox/profiles.ini"_qs, ini},
                 {u"snap/firefox/common/.mozilla/firefox/abcd.default-release/extensions.json"_qs,
                  firefoxAddon(true, false)}}
        << On;

    // Older entries carry state, where 1 is On and 0 is Off. Newer entries without state are
    // decided by whether disable_reasons is empty.
    QTest::addRow("chrome: enabled (state 1)")
        << Files{{ChromeProfile + u"Preferences"_qs, chromiumEntry(R"({"state":1})")}} << On;
    QTest::addRow("chrome: disabled (state 0)")
        << Files{{ChromeProfile + u"Preferences"_qs,
                  chromiumEntry(R"({"state":0,"disable_reasons":1})")}}
        << Off;
    QTest::addRow("chrome: newer format, disable reasons only")
        << Files{{ChromeProfile + u"Secure Preferences"_qs,
                  chromiumEntry(R"({"disable_reasons":[1]})")}}
        << Off;
    QTest::addRow("chrome: newer format, no reason to disable")
        << Files{{ChromeProfile + u"Secure Preferences"_qs,
                  chromiumEntry(R"({"disable_reasons":[],"path":"x"})")}}
        << On;
    // When both files hold the entry, Secure Preferences decides.
    QTest::addRow("chrome: the protected file wins")
        << Files{{ChromeProfile + u"Secure Preferences"_qs, chromiumEntry(R"({"state":0})")},
                 {ChromeProfile + u"Preferences"_qs, chromiumEntry(R"({"state":1})")}}
        << Off;
    QTest::addRow("chrome: absent")
        << Files{{ChromeProfile + u"Preferences"_qs, R"({"extensions":{"settings":{}}})"}} << Off;
    // A broken file gives Unknown when no other file has the entry. If the other file does have
    // it, that entry decides.
    QTest::addRow("chrome: broken Preferences, nothing else")
        << Files{{ChromeProfile + u"Preferences"_qs, "{\"extensions\": "}} << Unknown;
    QTest::addRow("chrome: broken file beside one without the entry")
        << Files{{ChromeProfile + u"Preferences"_qs, "\xff\xfe"},
                 {ChromeProfile + u"Secure Preferences"_qs, R"({"extensions":{}})"}}
        << Unknown;
    QTest::addRow("chrome: broken file beside one with the entry")
        << Files{{ChromeProfile + u"Preferences"_qs, "[1,2"},
                 {ChromeProfile + u"Secure Preferences"_qs, chromiumEntry(R"({"state":1})")}}
        << On;
    // An entry that is not an object counts as Off.
    QTest::addRow("chrome: entry of the wrong shape")
        << Files{{ChromeProfile + u"Preferences"_qs, chromiumEntry(R"("enabled")")}} << Off;
    // Profiles besides Default, such as "Profile 1", are scanned too. Local State sits beside them
    // but is not read as a profile.
    QTest::addRow("chromium: enabled in the second profile")
        << Files{{u".config/chromium/Default/Preferences"_qs, chromiumEntry(R"({"state":0})")},
                 {u".config/chromium/Profile 1/Preferences"_qs, chromiumEntry(R"({"state":1})")},
                 {u".config/chromium/Local State"_qs, "{}"}}
        << On;
    QTest::addRow("chromium flatpak: enabled")
        << Files{{u".var/app/org.chromium.Chromium/config/chromium/Default/Preferences"_qs,
                  chromiumEntry(R"({"state":1})")}}
        << On;
    QTest::addRow("chromium snap: disabled")
        << Files{{u"snap/chromium/common/chromium/Default/Preferences"_qs,
                  chromiumEntry(R"({"state":0})")}}
        << Off;

    // Across browsers, Off from one outweighs Unknown from another, and On from any one browser
    // wins outright.
    QTest::addRow("several browsers: broken firefox, absent in chrome")
        << Files{{FirefoxRoot + u"profiles.ini"_qs, ini},
                 {ffExt, "nope"},
                 {ChromeProfile + u"Preferences"_qs, "{}"}}
        << Off;
    QTest::addRow("several browsers: disabled in firefox, enabled in brave")
        << Files{{FirefoxRoot + u"profiles.ini"_qs, ini},
                 {ffExt, firefoxAddon(false, true)},
                 {u".config/BraveSoftware/Brave-Browser/Default/Preferences"_qs,
                  chromiumEntry(R"({"state":1})")}}
        << On;
}

void TestExtensionState::stateFromProfiles()
{
    QFETCH(Files, files);
    QFETCH(int, expected);

    QTemporaryDir home;
    QVERIFY(writeFiles(home.path(), files));
    // The second field is the config home. The snap and flatpak rows show other locations found
    // from the home folder.
    const UserFolders folders{home.path(), QDir(home.path()).filePath(u".config"_qs)};
    const std::optional<bool> state = ExtensionStateReader(folders).read();
    // For example, read() returning false compares as 0 (Off), and nullopt compares as -1
    // (Unknown).
    QCOMPARE(state ? int(*state) : Unknown, expected);
}

void TestExtensionState::configHomeFollowsTheEnvironmentVariable()
{
    QTemporaryDir home;
    QVERIFY(writeFiles(home.path(),
                       {{u"cfg/vivaldi/Default/Preferences"_qs, chromiumEntry(R"({"state":1})")}}));
    qputenv("HOME", home.path().toUtf8());
    // An absolute XDG_CONFIG_HOME is used as the config home, so the Vivaldi profile under cfg is
    // found.
    qputenv("XDG_CONFIG_HOME", home.filePath(u"cfg"_qs).toUtf8());
    QCOMPARE(ExtensionStateReader(UserFolders::fromEnvironment()).read(), std::optional(true));
    // A relative value is not a valid base directory: ~/.config is used, which is empty here.
    qputenv("XDG_CONFIG_HOME", "cfg");
    // The result is nullopt because no browser profile exists under ~/.config in the fresh home.
    QCOMPARE(ExtensionStateReader(UserFolders::fromEnvironment()).read(), std::nullopt);
}

QTEST_GUILESS_MAIN(TestExtensionState)
#include "tst_extension_state.moc"
