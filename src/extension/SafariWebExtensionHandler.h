#pragma once

#include <QString>

#include <optional>

namespace veltrane {

class CompanionOpener;
class ExtensionContext;
class RequestLogger;

// Turns the browser extension's messages into companion URLs ("veltrane://import?doi=…",
// "veltrane://open"). Keeps nothing between requests; every request gets the empty reply.
class SafariWebExtensionHandler
{
public:
    // systemKeyMessages: whether the platform stores the message under SystemMessageKey
    // (current systems) rather than under the text key "message" (older ones).
    SafariWebExtensionHandler(CompanionOpener &opener, RequestLogger &logger,
                              bool systemKeyMessages = platformUsesSystemMessageKey());

    void beginRequest(ExtensionContext &context);

    static bool platformUsesSystemMessageKey();

private:
    void handleMessage(const QVariant &message);
    void openCompanion(const QString &path, const std::optional<QString> &query);

    CompanionOpener &m_opener;
    RequestLogger &m_logger;
    bool m_systemKeyMessages;
};

} // namespace veltrane
