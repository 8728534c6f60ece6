#include "hostpage/ChromiumProfiles.h"

#include "hostpage/JsonFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

#include <array>

namespace veltrane::ChromiumProfiles {
namespace {

// Browsers that protect their settings keep the extension entries in "Secure Preferences";
// older ones and some builds keep them in "Preferences". The protected copy is the one the
// browser trusts, so it is read first.
constexpr std::array<const char *, 2> PreferenceFiles = {"Secure Preferences", "Preferences"};

// Chromium's state values: 0 disabled, 1 enabled, 2 uninstalled by the user after an
// external install; newer versions drop "state" and keep only the reasons to disable.
constexpr int StateEnabled = 1;

} // namespace

QStringList profileFolders(const QString &root)
{
    QStringList folders;
    const QDir dir(root);
    for (const QFileInfo &sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        for (const char *name : PreferenceFiles) {
            if (QFileInfo::exists(QDir(sub.filePath()).filePath(QLatin1StringView(name)))) {
                folders.append(sub.filePath());
                break;
            }
        }
    }
    return folders;
}

bool entryEnabled(const QJsonObject &entry)
{
    const QJsonValue state = entry.value(QStringLiteral("state"));
    if (!state.isUndefined() && state.toInt(-1) != StateEnabled)
        return false;
    const QJsonValue reasons = entry.value(QStringLiteral("disable_reasons"));
    if (reasons.isDouble())
        return reasons.toInt() == 0;
    if (reasons.isArray())
        return reasons.toArray().isEmpty();
    return reasons.isUndefined() || reasons.isNull();
}

ProfileState readProfile(const QString &profileFolder, const QString &extensionId)
{
    bool anyRead = false;
    bool anyBroken = false;
    for (const char *name : PreferenceFiles) {
        const JsonFile file = JsonFile::read(QDir(profileFolder).filePath(QLatin1StringView(name)));
        anyRead = anyRead || file.status == JsonFile::Status::Read;
        anyBroken = anyBroken || file.status == JsonFile::Status::Broken;
        const QJsonValue entry = file.object.value(QStringLiteral("extensions"))
                                     .toObject()
                                     .value(QStringLiteral("settings"))
                                     .toObject()
                                     .value(extensionId);
        if (entry.isObject())
            return entryEnabled(entry.toObject()) ? ProfileState::Enabled : ProfileState::Disabled;
    }
    // A broken file may be the one that held the entry: only clean files can say "absent".
    return anyRead && !anyBroken ? ProfileState::Absent : ProfileState::Unreadable;
}

} // namespace veltrane::ChromiumProfiles
