/*
 * Resolves each service origin from an environment variable, or else a build constant, and removes
 * any trailing slashes.
 */
#include "service/Config.h"

#include <veltrane/BuildConfig.h>

#include <QString>
#include <QtGlobal>

namespace veltrane::Config {

namespace {
QUrl originFrom(const char *variable, const char *fallback)
{
    QString text = qEnvironmentVariable(variable);
    // A variable set to an empty value counts as unset.
    if (text.isEmpty())
        text = QString::fromUtf8(fallback);
    // Every trailing slash goes, so a value ending in "//" loses both.
    while (text.endsWith(u'/'))
        text.chop(1);
    return QUrl(text);
}
} // namespace

QUrl production()
{
    return originFrom("VELTRANE_SERVICE_BASE_URL", build::ServiceBaseURL);
}
QUrl baseURL()
{
    return production();
}
QUrl crossrefAPIOrigin()
{
    return originFrom("VELTRANE_CROSSREF_ORIGIN", build::CrossrefAPIOrigin);
}
QUrl doiResolverOrigin()
{
    return originFrom("VELTRANE_DOI_RESOLVER_ORIGIN", build::DOIResolverOrigin);
}

} // namespace veltrane::Config
