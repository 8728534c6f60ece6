#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace veltrane {

enum class BrowserFamily { Firefox, Chromium };

// A browser we can read the profiles of and start. Packaged builds (distribution, snap,
// flatpak) keep their profiles apart, so each is its own entry.
struct KnownBrowser
{
    enum class Base { Home, ConfigHome };

    QString name;
    BrowserFamily family;
    Base base;
    // Below `base`: for Firefox the folder holding profiles.ini, for the Chromium family the
    // user-data folder holding one folder per profile.
    QString profileRoot;
    // The names the browser's program goes by, each a program and its leading arguments,
    // tried in order.
    QList<QStringList> commands;
    // Desktop entries that make it the default browser.
    QStringList desktopIds;
};

const QList<KnownBrowser> &knownBrowsers();

// The user's folders the browsers keep their profiles in.
struct UserFolders
{
    QString home;
    QString configHome; // XDG_CONFIG_HOME, or home/.config

    static UserFolders fromEnvironment();
    QString profileRoot(const KnownBrowser &browser) const;
};

// The page of the browser that lists our extension with its switch.
QString extensionSettingsUrl(BrowserFamily family);

} // namespace veltrane
