#pragma once

#include <QString>

#include <optional>

namespace veltrane::AppIdentity {

// The application's name as the user sees it in menus, windows and spoken texts.
QString name();
// The project version from CMake; none when the build carries no version.
std::optional<QString> shortVersion();
// The name, a space and the version, or "—" in place of a missing or empty version.
QString nameWithVersion(const std::optional<QString> &version);
// The same with this build's version: the panel window's title.
QString nameWithVersion();

} // namespace veltrane::AppIdentity
