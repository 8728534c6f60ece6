/*
 * Reads version strings as lists of integers, compares them piece by piece, and fetches the
 * manifest as a coroutine. The coroutine yields the decoded manifest only after a 200 response
 * whose body decodes and whose version is newer than ours. Every failure is logged under the
 * updates category and yields nothing.
 */
#include "updates/UpdateChecker.h"

#include "service/Config.h"
#include "service/SharedNetwork.h"
#include "updates/UpdatesLog.h"

#include <veltrane/BuildConfig.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>

#include <qcoro/qcoronetworkreply.h>

#include <charconv>
#include <memory>

namespace veltrane::UpdateChecker {

namespace {

constexpr int ManifestTimeoutMs = 60 * 1000;

// "+12", "-3" and "007" are integers; "", "+", "1b", " 1" and values beyond 64 bits are not.
std::optional<qint64> versionPiece(const QString &piece)
{
    // One leading sign is skipped for the digit check; a lone "+" or "-" leaves no digits and is
    // rejected.
    const qsizetype start = piece.startsWith(u'+') || piece.startsWith(u'-') ? 1 : 0;
    if (start == piece.size())
        return std::nullopt;
    for (qsizetype i = start; i < piece.size(); ++i) {
        if (piece[i] < u'0' || piece[i] > u'9')
            return std::nullopt;
    }
    // Plain ASCII from here on. from_chars takes a leading minus but not a plus.
    const QByteArray text = piece.mid(piece.startsWith(u'+') ? 1 : 0).toLatin1();
    const char *last = text.constData() + text.size();
    qint64 value = 0;
    // Digits that overflow a qint64, such as "9223372036854775808", come back as out-of-range and
    // are rejected.
    const auto [end, error] = std::from_chars(text.constData(), last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return value;
}

QList<qint64> versionNumbers(const QString &version)
{
    QList<qint64> numbers;
    // "1..2" gives [1, 2]; "2.0-beta" keeps "2" and drops "0-beta", giving [2].
    for (const QString &piece : version.split(u'.', Qt::SkipEmptyParts)) {
        if (const auto number = versionPiece(piece))
            numbers.append(*number);
    }
    return numbers;
}

} // namespace

QUrl manifestURL()
{
    return manifestURL(Config::baseURL());
}

QUrl manifestURL(const QUrl &serviceBase)
{
    // Plain string concatenation, so any path already in the base is kept before the appended one.
    return QUrl(serviceBase.toString() + QStringLiteral("/Extentions/Redezoduv.json"));
}

QString ownVersion()
{
    const QString version = QString::fromUtf8(build::ProjectVersion);
    return version.isEmpty() ? QStringLiteral("0") : version;
}

bool isNewer(const QString &candidate, const QString &reference)
{
    const QList<qint64> ours = versionNumbers(candidate);
    const QList<qint64> theirs = versionNumbers(reference);
    // "1.10" against "1.9" compares [1, 10] with [1, 9]: 10 > 9 at position 1, so newer. "1.0"
    // against "1" stays equal to the end, so not newer.
    for (qsizetype i = 0; i < qMax(ours.size(), theirs.size()); ++i) {
        const qint64 a = ours.value(i, 0);
        const qint64 b = theirs.value(i, 0);
        if (a != b)
            return a > b;
    }
    return false;
}

QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(QUrl manifest, QString ownVersion)
{
    QNetworkRequest request(manifest);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(ManifestTimeoutMs);
    request.setRawHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-cache"));

    // The reply is released with deleteLater on every co_return path.
    const QScopedPointer<QNetworkReply, QScopedPointerDeleteLater> reply(
        sharedNetworkAccessManager().get(request));
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status attribute is invalid when no HTTP response arrived at all, such as on a transport
    // failure.
    if (!status.isValid() || status.toInt() != 200 || reply->error() != QNetworkReply::NoError) {
        qCDebug(lcUpdates) << "no manifest:" << status.toInt() << reply->error();
        co_return std::nullopt;
    }
    auto info = UpdateInfo::decode(reply->readAll());
    if (!info) {
        qCDebug(lcUpdates) << "the manifest does not decode";
        co_return std::nullopt;
    }
    if (!isNewer(info->version, ownVersion)) {
        qCDebug(lcUpdates) << "published" << info->version << "is not newer than" << ownVersion;
        co_return std::nullopt;
    }
    co_return info;
}

} // namespace veltrane::UpdateChecker
