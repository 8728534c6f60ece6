/*
 * Answers the Crossref transform and the DOI resolver from JSON fixtures read out of the program's
 * resources when MetadataRoutes is built. Both tables key the raw file bytes by the lower-cased
 * "DOI" field, and the bytes are served unchanged. crossref() looks only in the crossref table;
 * resolver() tries that table and then the resolver-only one. crossrefDoi() pulls the DOI out of a
 * request path for the caller to pass on.
 */
#include "MetadataRoutes.h"

#include "FormBody.h"
#include "StandinLog.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace veltrane {

namespace {

constexpr QByteArrayView CrossrefPrefix = "/works/";
constexpr QByteArrayView CrossrefSuffix = "/transform/application/vnd.citationstyles.csl+json";
constexpr QByteArrayView CslMediaType = "application/vnd.citationstyles.csl+json";

QHash<QString, QByteArray> loadRecords(const QString &folder)
{
    QHash<QString, QByteArray> records;
    QDirIterator it(folder, {QStringLiteral("*.json")}, QDir::Files);
    while (it.hasNext()) {
        QFile file(it.next());
        // Unreadable files are left out silently; a file whose text yields no "DOI" string,
        // including text that is not a JSON object, is logged and left out.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const QString doi = QJsonDocument::fromJson(bytes).object().value(u"DOI").toString();
        if (doi.isEmpty()) {
            qCWarning(lcStandin) << "fixture without a DOI:" << file.fileName();
            continue;
        }
        // Lower-casing makes lookups case-insensitive; two fixtures with the same DOI keep only
        // the one read last.
        records.insert(doi.toLower(), bytes);
    }
    return records;
}

HttpResponse notFound(const QByteArray &text)
{
    HttpResponse response;
    response.status = 404;
    response.contentType = "text/plain; charset=utf-8";
    response.body = text;
    return response;
}

} // namespace

MetadataRoutes::MetadataRoutes()
    : m_crossref(loadRecords(QStringLiteral(":/standin/fixtures/crossref"))),
      m_resolverOnly(loadRecords(QStringLiteral(":/standin/fixtures/resolver-only")))
{
}

std::optional<QString> MetadataRoutes::crossrefDoi(const QByteArray &path)
{
    // The length check requires at least one byte of DOI between prefix and suffix, so an empty
    // DOI is not a match.
    if (!path.startsWith(CrossrefPrefix) || !path.endsWith(CrossrefSuffix) ||
        path.size() <= CrossrefPrefix.size() + CrossrefSuffix.size())
        return std::nullopt;
    const QByteArray doi = path.mid(CrossrefPrefix.size(),
                                    path.size() - CrossrefPrefix.size() - CrossrefSuffix.size());
    // A DOI sent as "10.1000%2Fabc" is looked up as "10.1000/abc"; a "+" stays a plus sign.
    return QString::fromUtf8(FormBody::percentDecode(doi));
}

HttpResponse MetadataRoutes::crossref(const QString &doi) const
{
    const auto it = m_crossref.constFind(doi.toLower());
    if (it == m_crossref.constEnd())
        return notFound("Resource not found.");
    HttpResponse response;
    response.contentType = CslMediaType.toByteArray();
    response.body = *it;
    return response;
}

HttpResponse MetadataRoutes::resolver(const QString &doi, const HttpRequest &request) const
{
    const QString key = doi.toLower();
    const QByteArray *record = nullptr;
    if (const auto it = m_crossref.constFind(key); it != m_crossref.constEnd())
        record = &*it;
    else if (const auto only = m_resolverOnly.constFind(key); only != m_resolverOnly.constEnd())
        record = &*only;
    if (!record)
        return notFound("DOI Not Found");
    HttpResponse response;
    // A substring test, so an Accept header that lists the CSL type among other types still gets
    // the record.
    if (request.header("Accept").contains(CslMediaType)) {
        response.contentType = CslMediaType.toByteArray();
        response.body = *record;
    } else {
        // Without content negotiation the resolver leads to the publisher's landing page.
        response.contentType = "text/html; charset=utf-8";
        response.body = "<!DOCTYPE html><html><head><title>" + doi.toHtmlEscaped().toUtf8() +
                        "</title></head><body><p>Landing page of " + doi.toHtmlEscaped().toUtf8() +
                        "</p></body></html>\n";
    }
    return response;
}

QStringList MetadataRoutes::crossrefDois() const
{
    // Sorted so the lower-cased DOIs are listed in the same order on every run, unlike the hash's
    // own order.
    QStringList dois = m_crossref.keys();
    dois.sort();
    return dois;
}

QStringList MetadataRoutes::resolverOnlyDois() const
{
    QStringList dois = m_resolverOnly.keys();
    dois.sort();
    return dois;
}

} // namespace veltrane
