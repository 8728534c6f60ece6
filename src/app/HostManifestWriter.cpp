/*
 * Registers the native-messaging host by writing one manifest per browser location found under a
 * home folder. A fixed table lists each location, and a template picked by the browser family
 * produces the manifest text. writeAll walks that table and skips browsers whose own folder is
 * absent. It builds each manifest with manifest() and writes it atomically. It returns the paths
 * it managed to write, and a failure at one location does not stop the others.
 */
#include "app/HostManifestWriter.h"

#include "app/AppLog.h"
#include "extension/NativeHostConstants.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace veltrane {

const QList<HostManifestWriter::Location> &HostManifestWriter::locations()
{
    using enum Family;
    // A function-local static is built once and its construction is thread-safe, which matters
    // because writeAll may run on a pool thread; entries come in table order, all Firefox-family
    // locations before the Chromium-family ones.
    static const QList<Location> all = {
        {QStringLiteral(".mozilla"), QStringLiteral(".mozilla/native-messaging-hosts"), Firefox},
        {QStringLiteral("snap/firefox"),
         QStringLiteral("snap/firefox/common/.mozilla/native-messaging-hosts"), Firefox},
        {QStringLiteral(".var/app/org.mozilla.firefox"),
         QStringLiteral(".var/app/org.mozilla.firefox/.mozilla/native-messaging-hosts"), Firefox},
        {QStringLiteral(".config/google-chrome"),
         QStringLiteral(".config/google-chrome/NativeMessagingHosts"), Chromium},
        {QStringLiteral(".config/chromium"),
         QStringLiteral(".config/chromium/NativeMessagingHosts"), Chromium},
        {QStringLiteral(".config/BraveSoftware/Brave-Browser"),
         QStringLiteral(".config/BraveSoftware/Brave-Browser/NativeMessagingHosts"), Chromium},
        {QStringLiteral(".config/microsoft-edge"),
         QStringLiteral(".config/microsoft-edge/NativeMessagingHosts"), Chromium},
        {QStringLiteral(".config/vivaldi"), QStringLiteral(".config/vivaldi/NativeMessagingHosts"),
         Chromium},
        {QStringLiteral("snap/chromium"),
         QStringLiteral("snap/chromium/common/chromium/NativeMessagingHosts"), Chromium},
        {QStringLiteral(".var/app/org.chromium.Chromium"),
         QStringLiteral(".var/app/org.chromium.Chromium/config/chromium/NativeMessagingHosts"),
         Chromium},
    };
    return all;
}

// The installed manifests and the ones written here come from the same templates, so the two
// can never say different things. The names are plain ASCII; the path goes in as a JSON value,
// escaped by the JSON writer.
QByteArray HostManifestWriter::manifest(Family family, const QString &hostPath)
{
    QFile file(family == Family::Firefox ? QStringLiteral(":/native-messaging/firefox.json.in")
                                         : QStringLiteral(":/native-messaging/chromium.json.in"));
    // A template that cannot be opened yields an empty byte array.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    text.replace("@VELTRANE_NATIVE_HOST_NAME@", nativehost::HostName);
    text.replace("@VELTRANE_FIREFOX_EXTENSION_ID@", nativehost::firefoxExtensionId().toLatin1());
    text.replace("@VELTRANE_CHROMIUM_EXTENSION_ID@", build::ChromiumExtensionId);
    // The handler-path placeholder is blanked because the real path is inserted below as a JSON
    // value rather than spliced into the text.
    text.replace("@VELTRANE_EXTENSION_HANDLER_PATH@", "");
    // Text that does not parse as a JSON object leaves an empty object here, so the result would
    // hold only the path.
    QJsonObject m = QJsonDocument::fromJson(text).object();
    m.insert(QStringLiteral("path"), hostPath);
    return QJsonDocument(m).toJson(QJsonDocument::Indented);
}

QStringList HostManifestWriter::writeAll(const QString &homeDir, const QString &hostPath)
{
    QStringList written;
    // An empty home is refused outright; a QDir built from it would point at the current directory
    // instead.
    if (homeDir.isEmpty())
        return written;
    const QDir home(homeDir);
    for (const Location &loc : locations()) {
        if (!home.exists(loc.browserDir))
            continue;
        const QString dir = home.filePath(loc.relativeDir);
        // mkpath also succeeds when the folder already exists, so a repeat run rewrites the
        // manifest in place.
        if (!QDir().mkpath(dir)) {
            qCDebug(lcApp) << "cannot create" << dir;
            continue;
        }
        // QSaveFile writes to a temporary file and renames it only on commit, so an interrupted
        // write never leaves a truncated manifest over the previous one.
        QSaveFile file(QDir(dir).filePath(QLatin1StringView(nativehost::ManifestFileName)));
        if (!file.open(QIODevice::WriteOnly) || file.write(manifest(loc.family, hostPath)) < 0 ||
            !file.commit()) {
            qCDebug(lcApp) << "cannot write" << file.fileName() << file.errorString();
            continue;
        }
        written.append(file.fileName());
    }
    return written;
}

} // namespace veltrane
