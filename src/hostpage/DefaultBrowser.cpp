/*
 * Finds the default web browser by reading mimeapps.list files only. desktopId asks each file in
 * turn, and within a file each web type in turn; find then maps the first desktop id found onto
 * the known-browser table. Nothing is cached, so every call rereads the files.
 */
#include "hostpage/DefaultBrowser.h"

#include <QDir>
#include <QFile>

#include <array>

namespace veltrane::DefaultBrowser {
namespace {

// A file larger than this is skipped whole, and the read itself is capped at the same size.
constexpr qint64 MaxFileBytes = 1024 * 1024;
// Tried in this order inside each file, so an https handler beats an http one in the same file,
// while any match in an earlier file beats every later file.
constexpr std::array<const char *, 3> WebTypes = {"x-scheme-handler/https", "x-scheme-handler/http",
                                                  "text/html"};

// The [Default Applications] entries of one mimeapps.list: type -> first desktop id.
QString defaultFor(const QString &path, const char *type)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return {};
    // Only keys inside the [Default Applications] section count; any other section header turns
    // matching off again.
    bool inDefaults = false;
    for (const QByteArray &raw : file.read(MaxFileBytes).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inDefaults = line == QLatin1String("[Default Applications]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines with no '=' or an empty key. For example,
        // "text/html=firefox.desktop;chromium.desktop" yields "firefox.desktop".
        if (!inDefaults || eq <= 0 || line.left(eq).trimmed() != QLatin1StringView(type))
            continue;
        // A list of ids separated by semicolons, most preferred first.
        return line.mid(eq + 1).section(QLatin1Char(';'), 0, 0).trimmed();
    }
    return {};
}

} // namespace

QString desktopId(const UserFolders &folders)
{
    // The user's own choice first, then the older place some desktops still write it.
    QStringList files;
    if (!folders.configHome.isEmpty())
        files.append(QDir(folders.configHome).filePath(QStringLiteral("mimeapps.list")));
    if (!folders.home.isEmpty())
        files.append(
            QDir(folders.home).filePath(QStringLiteral(".local/share/applications/mimeapps.list")));
    for (const QString &path : files)
        for (const char *type : WebTypes)
            if (const QString id = defaultFor(path, type); !id.isEmpty())
                return id;
    return {};
}

const KnownBrowser *find(const UserFolders &folders)
{
    const QString id = desktopId(folders);
    if (id.isEmpty())
        return nullptr;
    for (const KnownBrowser &browser : knownBrowsers())
        if (browser.desktopIds.contains(id))
            return &browser;
    return nullptr;
}

} // namespace veltrane::DefaultBrowser
