// CSL-JSON metadata of a DOI, from Crossref or else from the DOI resolver.
#include "service/VeltraService.h"

#include "service/DoiPath.h"
#include "service/ServiceLog.h"
#include "service/SharedNetwork.h"
#include "service/TransportError.h"
#include "service/VeltraError.h"

#include <QNetworkAccessManager>
#include <QStringDecoder>

namespace veltrane {

namespace {

// The DOI's "/" stay path separators (see doiPath). A text that does not form a valid URL
// gives no address at all.
std::optional<QUrl> addressOf(const QUrl &origin, const QString &before, const QString &doi,
                              const QString &after = QString())
{
    const auto path = doiPath(doi);
    if (!path)
        return std::nullopt;
    const QUrl url(origin.toString() + before + *path + after, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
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
    const std::chrono::milliseconds timeout = m_options.transferTimeout;
    QNetworkRequest request;
    applyTls(request);

    if (const auto crossref =
            addressOf(crossrefOrigin, QStringLiteral("/works/"), doi,
                      QStringLiteral("/transform/application/vnd.citationstyles.csl+json"))) {
        request.setUrl(*crossref);
        try {
            const HttpOutcome outcome = co_await finish(network.get(request), timeout);
            if (outcome.isHttp && outcome.status == 200) {
                if (auto text = nonEmptyUtf8(outcome.body))
                    co_return *text;
            }
            qCDebug(lcService) << "Crossref gave no usable record, asking the resolver";
        } catch (const TransportError &) {
            // A failed Crossref request leaves no trace: the resolver decides.
        }
    }

    const auto resolver = addressOf(resolverOrigin, QStringLiteral("/"), doi);
    if (!resolver)
        throw VeltraError::invalidResponse();
    request.setUrl(*resolver);
    request.setRawHeader(QByteArrayLiteral("Accept"),
                         QByteArrayLiteral("application/vnd.citationstyles.csl+json"));
    const HttpOutcome outcome = co_await finish(network.get(request), timeout);
    requireStatusOk(outcome);
    auto text = nonEmptyUtf8(outcome.body);
    if (!text)
        throw VeltraError::invalidResponse();
    co_return *text;
}

} // namespace veltrane
