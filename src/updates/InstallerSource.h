#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace veltrane::InstallerSource {

// The name the downloaded installer keeps: the last component of the URL's path (a trailing
// "/" ignored), percent-decoded. Nothing unless it is a plain file name: not empty, not "." or
// "..", without "/" (an encoded "%2F" included) and without NUL, so that joined to the
// temporary folder it can only name a file inside that folder.
std::optional<QString> fileName(const QUrl &url);

// An installer is code the user will run, so it comes over https; plain http only when the
// service itself is reached over http (a local stand-in during development).
bool schemeAllowed(const QUrl &url, const QUrl &serviceBase);

} // namespace veltrane::InstallerSource
