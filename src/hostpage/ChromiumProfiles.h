#pragma once

#include "hostpage/ProfileState.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace veltrane {

// Reads the profiles of a Chromium-family browser: its user-data folder holds one folder per
// profile ("Default", "Profile 1"…), each with "Preferences" and "Secure Preferences" JSON
// files whose extensions.settings.<id> describes an installed extension.
namespace ChromiumProfiles {

// The profile folders of the user-data folder `root`.
QStringList profileFolders(const QString &root);

// Whether the settings entry of one extension leaves it enabled.
bool entryEnabled(const QJsonObject &entry);

ProfileState readProfile(const QString &profileFolder, const QString &extensionId);

} // namespace ChromiumProfiles

} // namespace veltrane
