#pragma once

#include <QVariantList>

#include <functional>

namespace veltrane {

// The request a handler receives: its input items, and the way back to the sender.
// A request is answered once; later completions are ignored so the sender never sees two
// replies for one message.
class ExtensionContext
{
public:
    using ReplySink = std::function<void(const QVariantList &items)>;

    explicit ExtensionContext(QVariantList inputItems, ReplySink sink = {});

    const QVariantList &inputItems() const { return m_inputItems; }

    void completeRequest(const QVariantList &returningItems,
                         const std::function<void(bool expired)> &completionHandler = {});

    bool isCompleted() const { return m_completions > 0; }
    int completionCount() const { return m_completions; }
    const QVariantList &returnedItems() const { return m_returnedItems; }

private:
    QVariantList m_inputItems;
    ReplySink m_sink;
    QVariantList m_returnedItems;
    int m_completions = 0;
};

} // namespace veltrane
