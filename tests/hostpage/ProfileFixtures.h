/*
 * Builds small browser profiles under a temporary home. writeFiles creates each path in a Files
 * map, with parent folders as needed, after expand has replaced the placeholders. The remaining
 * helpers produce file contents: a Firefox profile list, a Firefox add-on list, and a Chromium
 * preferences file holding one extension entry.
 */
#pragma once
// Small browser profiles written into a throw-away home: a table row names its files and their
// text, with @FIREFOX_ID@, @CHROMIUM_ID@ and @HOME@ standing for our ids and the home folder.

#include "extension/NativeHostConstants.h"

#include <veltrane/BuildConfig.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

namespace veltrane::fixtures {

using Files = QMap<QString, QByteArray>;

// Replacements run on raw bytes, in this order, and insert the home path as UTF-8.
inline QByteArray expand(QByteArray text, const QString &home)
{
    text.replace("@FIREFOX_ID@", nativehost::firefoxExtensionId().toUtf8());
    text.replace("@CHROMIUM_ID@", build::ChromiumExtensionId);
    text.replace("@HOME@", home.toUtf8());
    return text;
}

// Returns false at the first folder or file that cannot be made. Files written before that point
// stay on disk.
inline bool writeFiles(const QString &home, const Files &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = QDir(home).filePath(it.key());
        if (!QDir().mkpath(QFileInfo(path).path()))
            return false;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(expand(it.value(), home)) < 0)
            return false;
    }
    return true;
}

inline QByteArray firefoxIni(const QByteArray &path)
{
    return "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default\nIsRelative=1\nPath=" +
           path + "\nDefault=1\n";
}

// An unrelated add-on always comes first, so a reader has to match the id exactly rather than take
// the first entry.
inline QByteArray firefoxAddon(bool active, bool userDisabled,
                               const QByteArray &id = "@FIREFOX_ID@")
{
    return R"({"schemaVersion":36,"addons":[{"id":"other@example.org","active":true},{"id":")" +
           id + R"(","location":"app-profile","active":)" + (active ? "true" : "false") +
           R"(,"userDisabled":)" + (userDisabled ? "true" : "false") + "}]}";
}

// The entry is placed at extensions.settings, keyed by the Chromium extension id.
inline QByteArray chromiumEntry(const QByteArray &entry)
{
    return R"({"browser":{"has_seen_welcome_page":true},"extensions":{"settings":{"@CHROMIUM_ID@":)" +
           entry + "}}}";
}

} // namespace veltrane::fixtures
