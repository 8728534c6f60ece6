#include "extension/SafariWebExtensionHandler.h"

#include "extension/CompanionOpener.h"
#include "extension/ExtensionContext.h"
#include "extension/ExtensionItem.h"
#include "extension/QueryEncoding.h"
#include "extension/RequestLogger.h"

#include <QOperatingSystemVersion>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace veltrane {

namespace {

std::optional<QVariant> messageOf(const QVariantList &inputItems, bool systemKeyMessages)
{
    // Only the first item is looked at, and only if it holds an ExtensionItem.
    if (inputItems.isEmpty() ||
        inputItems.first().metaType() != QMetaType::fromType<ExtensionItem>())
        return std::nullopt;
    const auto item = inputItems.first().value<ExtensionItem>();
    if (!item.userInfo)
        return std::nullopt;
    // Which key holds the message depends on the flag given at construction.
    const QString key =
        systemKeyMessages ? QString::fromLatin1(SystemMessageKey) : QStringLiteral("message");
    const auto found = item.userInfo->constFind(key);
    if (found == item.userInfo->constEnd())
        return std::nullopt;
    return *found;
}

bool isText(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QString>();
}

} // namespace

SafariWebExtensionHandler::SafariWebExtensionHandler(CompanionOpener &opener, RequestLogger &logger,
                                                     bool systemKeyMessages)
    : m_opener(opener), m_logger(logger), m_systemKeyMessages(systemKeyMessages)
{
}

bool SafariWebExtensionHandler::platformUsesSystemMessageKey()
{
#ifdef Q_OS_MACOS
    // On macOS the system key is used from Big Sur on; other systems always use it.
    return QOperatingSystemVersion::current() >= QOperatingSystemVersion::MacOSBigSur;
#else
    return true;
#endif
}

void SafariWebExtensionHandler::beginRequest(ExtensionContext &context)
{
    if (const auto message = messageOf(context.inputItems(), m_systemKeyMessages))
        handleMessage(*message);
    context.completeRequest({});
}

void SafariWebExtensionHandler::handleMessage(const QVariant &message)
{
    if (message.metaType() != QMetaType::fromType<QVariantMap>())
        return;
    const QVariantMap fields = message.toMap();
    const QVariant action = fields.value(QStringLiteral("action"));
    if (!isText(action))
        return;

    if (action.toString() == QLatin1StringView("importDoi")) {
        const QVariant doiValue = fields.value(QStringLiteral("doi"));
        if (!isText(doiValue))
            return;
        const QString doi = doiValue.toString();
        if (doi.isEmpty())
            return;
        // If encoding fails, the raw text is used, and its unpaired surrogate then fails the ASCII
        // check in openCompanion, so nothing opens. Example: "10.1000/x&y" becomes
        // "10.1000/x%26y".
        const QString encoded = percentEncodeQueryValue(doi).value_or(doi);
        openCompanion(QStringLiteral("import"), QStringLiteral("doi=") + encoded);
        // The log keeps the unencoded DOI, and the line is written even when openCompanion
        // rejected the URL.
        m_logger.info(QStringLiteral("Veltrane — importDoi : ") + doi);
    } else if (action.toString() == QLatin1StringView("openApp")) {
        openCompanion(QStringLiteral("open"), std::nullopt);
        m_logger.info(QStringLiteral("Veltrane — openApp"));
    }
}

void SafariWebExtensionHandler::openCompanion(const QString &path,
                                              const std::optional<QString> &query)
{
    QString text = QStringLiteral("veltrane://") + path;
    if (query)
        text += QLatin1Char('?') + *query;
    // Only a URL written entirely in ASCII is a URL; anything else was not encoded.
    const bool ascii =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const QUrl url(text, QUrl::StrictMode);
    // Non-ASCII text, or a URL that strict parsing rejects, is silently dropped.
    if (!ascii || !url.isValid())
        return;
    m_opener.open(url);
}

} // namespace veltrane
