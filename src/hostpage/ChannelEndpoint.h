#pragma once

#include <QObject>
#include <QVariant>

namespace veltrane {

// The object the page sees as "controller" through the web channel: its one method takes
// whatever the page posts.
class ChannelEndpoint final : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void postMessage(const QVariant &body) { emit received(body); }

signals:
    void received(const QVariant &body);
};

} // namespace veltrane
