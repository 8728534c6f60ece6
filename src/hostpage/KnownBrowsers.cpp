/*
 * Holds the table of known browsers and works out where each keeps its profiles and which page
 * lists the extension. The table is built once, on the first call, and returned by reference, so
 * pointers into it stay valid while the program runs. ExtensionStateReader and DefaultBrowser hand
 * out such pointers. UserFolders supplies the home and config folders that each entry's relative
 * profile root is joined to.
 */
#include "hostpage/KnownBrowsers.h"

#include <veltrane/BuildConfig.h>

#include <QDir>
#include <QLatin1StringView>

namespace veltrane {

const QList<KnownBrowser> &knownBrowsers()
{
    using enum BrowserFamily;
    using B = KnownBrowser::Base;
    // Builds the command "flatpak run <app id>" for a flatpak build.
    const auto flatpak = [](const char *appId) {
        return QStringList{QStringLiteral("flatpak"), QStringLiteral("run"),
                           QLatin1StringView(appId)};
    };
    // Order matters. survey reports findings in this order, candidates falls back on it when no
    // profile holds the extension and no default is known, and DefaultBrowser::find returns the
    // first entry listing the desktop id.
    static const QList<KnownBrowser> all = {
        {QStringLiteral("Firefox"),
         Firefox,
         B::Home,
         QStringLiteral(".mozilla/firefox"),
         {{QStringLiteral("firefox")}, {QStringLiteral("firefox-esr")}},
         {QStringLiteral("firefox.desktop"), QStringLiteral("firefox-esr.desktop")}},
        {QStringLiteral("Firefox (snap)"),
         Firefox,
         B::Home,
         QStringLiteral("snap/firefox/common/.mozilla/firefox"),
         {{QStringLiteral("/snap/bin/firefox")},
          {QStringLiteral("snap"), QStringLiteral("run"), QStringLiteral("firefox")}},
         {QStringLiteral("firefox_firefox.desktop")}},
        {QStringLiteral("Firefox (flatpak)"),
         Firefox,
         B::Home,
         QStringLiteral(".var/app/org.mozilla.firefox/.mozilla/firefox"),
         {flatpak("org.mozilla.firefox")},
         {QStringLiteral("org.mozilla.firefox.desktop")}},
        {QStringLiteral("Google Chrome"),
         Chromium,
         B::ConfigHome,
         QStringLiteral("google-chrome"),
         {{QStringLiteral("google-chrome")}, {QStringLiteral("google-chrome-stable")}},
         {QStringLiteral("google-chrome.desktop")}},
        {QStringLiteral("Chromium"),
         Chromium,
         B::ConfigHome,
         QStringLiteral("chromium"),
         {{QStringLiteral("chromium")}, {QStringLiteral("chromium-browser")}},
         {QStringLiteral("chromium.desktop"), QStringLiteral("chromium-browser.desktop")}},
        {QStringLiteral("Brave"),
         Chromium,
         B::ConfigHome,
         QStringLiteral("BraveSoftware/Brave-Browser"),
         {{QStringLiteral("brave-browser")}, {QStringLiteral("brave")}},
         {QStringLiteral("brave-browser.desktop")}},
        {QStringLiteral("Microsoft Edge"),
         Chromium,
         B::ConfigHome,
         QStringLiteral("microsoft-edge"),
         {{QStringLiteral("microsoft-edge")}, {QStringLiteral("microsoft-edge-stable")}},
         {QStringLiteral("microsoft-edge.desktop")}},
        {QStringLiteral("Vivaldi"),
         Chromium,
         B::ConfigHome,
         QStringLiteral("vivaldi"),
         {{QStringLiteral("vivaldi")}, {QStringLiteral("vivaldi-stable")}},
         {QStringLiteral("vivaldi-stable.desktop")}},
        {QStringLiteral("Chromium (snap)"),
         Chromium,
         B::Home,
         QStringLiteral("snap/chromium/common/chromium"),
         {{QStringLiteral("/snap/bin/chromium")},
          {QStringLiteral("snap"), QStringLiteral("run"), QStringLiteral("chromium")}},
         {QStringLiteral("chromium_chromium.desktop")}},
        {QStringLiteral("Chromium (flatpak)"),
         Chromium,
         B::Home,
         QStringLiteral(".var/app/org.chromium.Chromium/config/chromium"),
         {flatpak("org.chromium.Chromium")},
         {QStringLiteral("org.chromium.Chromium.desktop")}},
        {QStringLiteral("Google Chrome (flatpak)"),
         Chromium,
         B::Home,
         QStringLiteral(".var/app/com.google.Chrome/config/google-chrome"),
         {flatpak("com.google.Chrome")},
         {QStringLiteral("com.google.Chrome.desktop")}},
        {QStringLiteral("Brave (flatpak)"),
         Chromium,
         B::Home,
         QStringLiteral(".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser"),
         {flatpak("com.brave.Browser")},
         {QStringLiteral("com.brave.Browser.desktop")}},
    };
    // Callers compare entries by address, as candidates does when dropping repeats, so this same
    // list must always be returned.
    return all;
}

UserFolders UserFolders::fromEnvironment()
{
    UserFolders f;
    f.home = QDir::homePath();
    // XDG base directories must be absolute paths; anything else is ignored.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // For example, XDG_CONFIG_HOME unset, empty or "cfg" gives home/.config, while "/x/cfg" is
    // kept as it is.
    f.configHome =
        QDir::isAbsolutePath(xdg) ? xdg : QDir(f.home).filePath(QStringLiteral(".config"));
    return f;
}

QString UserFolders::profileRoot(const KnownBrowser &browser) const
{
    // An empty base gives an empty root, which survey takes as "no profiles here" and skips that
    // browser, instead of joining a path onto the current folder.
    const QString &base = browser.base == KnownBrowser::Base::Home ? home : configHome;
    if (base.isEmpty())
        return {};
    // For example, configHome "/home/u/.config" and profile root "google-chrome" give
    // "/home/u/.config/google-chrome".
    return QDir(base).filePath(browser.profileRoot);
}

QString extensionSettingsUrl(BrowserFamily family)
{
    // Firefox has no address for one add-on's page that survives across versions; its add-ons
    // manager lists ours with its switch. Chromium-family browsers open the extension's own
    // details from its id (Brave and Edge redirect chrome:// to their own scheme).
    if (family == BrowserFamily::Firefox)
        return QStringLiteral("about:addons");
    // The same id serves every Chromium-family browser; it is the one
    // ExtensionStateReader::extensionId returns for that family.
    return QStringLiteral("chrome://extensions/?id=") +
           QLatin1StringView(build::ChromiumExtensionId);
}

} // namespace veltrane
