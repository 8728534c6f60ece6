#pragma once

#include "HttpMessage.h"

#include <QHash>
#include <QString>

namespace veltrane {

// Crossref's works transform and the DOI resolver, answered from the CSL-JSON records compiled
// into the program. Records under "crossref" are known to both; records under
// "resolver-only" are known to the resolver alone, so a client has to fall back to it.
class MetadataRoutes
{
public:
    MetadataRoutes();

    // The DOI of a Crossref transform path, or nothing when the path is not one.
    static std::optional<QString> crossrefDoi(const QByteArray &path);

    HttpResponse crossref(const QString &doi) const;
    HttpResponse resolver(const QString &doi, const HttpRequest &request) const;

    QStringList crossrefDois() const;
    QStringList resolverOnlyDois() const;

private:
    QHash<QString, QByteArray> m_crossref;     // lower-case DOI -> record bytes
    QHash<QString, QByteArray> m_resolverOnly; // the same, for the resolver alone
};

} // namespace veltrane
