/*
 * Hands URLs to Qt's desktop services and returns their success flag.
 */
#include "platform/DesktopOpener.h"

#include <QDesktopServices>

namespace veltrane {

bool QtDesktopOpener::open(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace veltrane
