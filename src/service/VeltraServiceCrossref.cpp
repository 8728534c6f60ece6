// CSL-JSON metadata of a DOI, from Crossref or else from the DOI resolver.
#include "service/VeltraService.h"

#include "service/ServiceLog.h"
#include "service/SharedNetwork.h"
#include "service/TransportError.h"
#include "service/VeltraError.h"

#include <QNetworkAccessManager>
#include <QStringDecoder>

namespace veltrane {

namespace {

// The DOI goes in verbatim: its "/" stay path separators. A text that does not form a valid
// URL gives no address at all.
std::optional<QUrl> addressOf(const QUrl &origin, const QString &path)
{
    const QUrl url(origin.toString() + path, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

// "?" and "#" are legal in a DOI, but inserted as they are they would end the path and ask for
// another DOI's record (the part before them); they alone are escaped.
QString pathSegmentsOf(const QString &doi)
{
    QString path = doi;
    path.replace(u'?', QLatin1String("%3F"));
    path.replace(u'#', QLatin1String("%23"));
    return path;
}

std::optional<QString> nonEmptyUtf8(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError() || text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QCoro::Task<QString> VeltraService::fetchCSL(QString doi)
{
    // The shared manager outlives this object: after the first co_await only these copies are
    // read, never a field.
    QNetworkAccessManager &network = sharedNetworkAccessManager();
    const QUrl crossrefOrigin = m_crossrefOrigin;
    const QUrl resolverOrigin = m_resolverOrigin;
    const int timeout = int(m_transferTimeout.count());

    if (const auto crossref =
            addressOf(crossrefOrigin,
                      QStringLiteral("/works/") + pathSegmentsOf(doi) +
                          QStringLiteral("/transform/application/vnd.citationstyles.csl+json"))) {
        QNetworkRequest request(*crossref);
        request.setTransferTimeout(timeout);
        try {
            const HttpOutcome outcome = co_await finish(network.get(request));
            if (outcome.isHttp && outcome.status == 200) {
                if (auto text = nonEmptyUtf8(outcome.body))
                    co_return *text;
            }
            qCDebug(lcService) << "Crossref gave no usable record, asking the resolver";
        } catch (const TransportError &) {
            // A failed Crossref request leaves no trace: the resolver decides.
        }
    }

    const auto resolver = addressOf(resolverOrigin, u'/' + pathSegmentsOf(doi));
    if (!resolver)
        throw VeltraError::invalidResponse();
    QNetworkRequest request(*resolver);
    request.setTransferTimeout(timeout);
    request.setRawHeader(QByteArrayLiteral("Accept"),
                         QByteArrayLiteral("application/vnd.citationstyles.csl+json"));
    const HttpOutcome outcome = co_await finish(network.get(request));
    requireStatusOk(outcome);
    auto text = nonEmptyUtf8(outcome.body);
    if (!text)
        throw VeltraError::invalidResponse();
    co_return *text;
}

} // namespace veltrane
