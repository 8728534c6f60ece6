#include "app/HostManifestWriter.h"
#include "platform/AppIdentity.h"

#include "app/AppLog.h"
#include "extension/NativeHostConstants.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace veltrane {

const QList<HostManifestWriter::Location> &HostManifestWriter::locations()
{
    using enum Family;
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

QByteArray HostManifestWriter::manifest(Family family, const QString &hostPath)
{
    QJsonObject m{
        {QStringLiteral("name"), QLatin1StringView(nativehost::HostName)},
        {QStringLiteral("description"), AppIdentity::name()},
        {QStringLiteral("path"), hostPath},
        {QStringLiteral("type"), QStringLiteral("stdio")},
    };
    if (family == Family::Firefox)
        m.insert(QStringLiteral("allowed_extensions"),
                 QJsonArray{nativehost::firefoxExtensionId()});
    else
        m.insert(QStringLiteral("allowed_origins"),
                 QJsonArray{nativehost::chromiumAllowedOrigin()});
    return QJsonDocument(m).toJson(QJsonDocument::Indented);
}

QStringList HostManifestWriter::writeAll(const QString &homeDir, const QString &hostPath)
{
    QStringList written;
    if (homeDir.isEmpty())
        return written;
    const QDir home(homeDir);
    for (const Location &loc : locations()) {
        if (!home.exists(loc.browserDir))
            continue;
        const QString dir = home.filePath(loc.relativeDir);
        if (!QDir().mkpath(dir)) {
            qCDebug(lcApp) << "cannot create" << dir;
            continue;
        }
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
