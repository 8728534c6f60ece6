#include "hostpage/FirefoxProfiles.h"

#include "hostpage/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace veltrane::FirefoxProfiles {
namespace {

constexpr qint64 MaxIniBytes = 1024 * 1024;

struct IniProfile
{
    QString path;
    bool relative = true;
};

// profiles.ini by hand rather than through QSettings, which reads a comma in a path as a
// list and percent signs as escapes.
QList<IniProfile> readIni(const QString &iniPath)
{
    QList<IniProfile> profiles;
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxIniBytes)
        return profiles;
    bool inProfile = false;
    const QList<QByteArray> lines = file.read(MaxIniBytes).split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inProfile = line.startsWith(QLatin1String("[Profile"));
            if (inProfile)
                profiles.append(IniProfile{});
            continue;
        }
        if (!inProfile)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("Path"))
            profiles.last().path = value;
        else if (key == QLatin1String("IsRelative"))
            profiles.last().relative = value != QLatin1String("0");
    }
    return profiles;
}

} // namespace

QStringList profileFolders(const QString &root)
{
    QStringList folders;
    const QDir rootDir(root);
    for (const IniProfile &p : readIni(rootDir.filePath(QStringLiteral("profiles.ini")))) {
        if (p.path.isEmpty())
            continue;
        const QString folder = QDir::cleanPath(p.relative ? rootDir.filePath(p.path) : p.path);
        if (QFileInfo(folder).isDir() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

ProfileState readProfile(const QString &profileFolder, const QString &extensionId)
{
    const JsonFile file =
        JsonFile::read(QDir(profileFolder).filePath(QStringLiteral("extensions.json")));
    switch (file.status) {
    case JsonFile::Status::Missing:
        // Firefox writes the file once it knows of any add-on; without it, ours is not there.
        return ProfileState::Absent;
    case JsonFile::Status::Broken:
        return ProfileState::Unreadable;
    case JsonFile::Status::Read:
        break;
    }
    const QJsonValue addons = file.object.value(QStringLiteral("addons"));
    if (!addons.isArray())
        return ProfileState::Unreadable;
    ProfileState state = ProfileState::Absent;
    // The same id may appear once per install location (a profile copy and a temporary one);
    // "active" is Firefox's own verdict after every reason to disable it.
    for (const QJsonValue &a : addons.toArray()) {
        const QJsonObject addon = a.toObject();
        if (addon.value(QStringLiteral("id")).toString() != extensionId)
            continue;
        const bool enabled = addon.value(QStringLiteral("active")).toBool(false) &&
                             !addon.value(QStringLiteral("userDisabled")).toBool(false);
        state = strongerOf(state, enabled ? ProfileState::Enabled : ProfileState::Disabled);
    }
    return state;
}

} // namespace veltrane::FirefoxProfiles
