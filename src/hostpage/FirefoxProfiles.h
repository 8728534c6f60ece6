#pragma once

#include "hostpage/ProfileState.h"

#include <QString>
#include <QStringList>

namespace veltrane {

// Reads Firefox's profiles: profiles.ini lists them, each profile's extensions.json lists its
// add-ons with the state Firefox computed for them.
namespace FirefoxProfiles {

// The profile folders that profiles.ini in `root` names and that exist.
QStringList profileFolders(const QString &root);

// What one profile's extensions.json says of the add-on `extensionId`.
ProfileState readProfile(const QString &profileFolder, const QString &extensionId);

} // namespace FirefoxProfiles

} // namespace veltrane
