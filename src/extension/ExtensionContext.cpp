/*
 * Records a request's single reply and forwards it to the sink.
 */
#include "extension/ExtensionContext.h"

#include "extension/ExtensionLogging.h"

namespace veltrane {

ExtensionContext::ExtensionContext(QVariantList inputItems, ReplySink sink)
    : m_inputItems(std::move(inputItems)), m_sink(std::move(sink))
{
}

void ExtensionContext::completeRequest(const QVariantList &returningItems,
                                       const std::function<void(bool)> &completionHandler)
{
    // Counted before the check, so completionCount also includes dropped extra attempts.
    ++m_completions;
    if (m_completions > 1) {
        qCWarning(lcExtension) << "request completed more than once; extra reply dropped";
        return;
    }
    m_returnedItems = returningItems;
    if (m_sink)
        m_sink(m_returnedItems);
    // The handler is always told the request did not expire.
    if (completionHandler)
        completionHandler(false);
}

} // namespace veltrane
