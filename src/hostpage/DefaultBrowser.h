#pragma once

#include "hostpage/KnownBrowsers.h"

#include <QString>

namespace veltrane {

// The desktop's default web browser, as the freedesktop mimeapps.list files name it for web
// addresses. Only files are read: no helper program is started.
namespace DefaultBrowser {

// The desktop entry id (e.g. "firefox.desktop"), or empty.
QString desktopId(const UserFolders &folders);

// The known browser behind that entry, or null.
const KnownBrowser *find(const UserFolders &folders);

} // namespace DefaultBrowser

} // namespace veltrane
