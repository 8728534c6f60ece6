/*
 * Supplies the user-visible program name and joins it with this build's version, or a dash when no
 * version is known.
 */
#include "platform/AppIdentity.h"

#include <veltrane/BuildConfig.h>

namespace veltrane::AppIdentity {

QString name()
{
    return QStringLiteral("VT Redezoduv Safari");
}

std::optional<QString> shortVersion()
{
    const QString version = QString::fromUtf8(build::ProjectVersion);
    if (version.isEmpty())
        return std::nullopt;
    return version;
}

QString nameWithVersion(const std::optional<QString> &version)
{
    // An engaged but empty version counts as missing, just like nullopt.
    const bool known = version && !version->isEmpty();
    return name() + QLatin1Char(' ') + (known ? *version : QStringLiteral("—"));
}

QString nameWithVersion()
{
    return nameWithVersion(shortVersion());
}

} // namespace veltrane::AppIdentity
