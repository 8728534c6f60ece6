#include "service/TransportError.h"

#include <QCoreApplication>

#include <utility>

namespace veltrane {

TransportError::TransportError(QNetworkReply::NetworkError code, QString description)
    : m_code(code), m_description(std::move(description)), m_what(m_description.toUtf8())
{
}

TransportError TransportError::fromReply(const QNetworkReply &reply)
{
    // A request that may not be sent twice fails this way when its connection closed before
    // the reply: the user sees the closed connection, in Qt's own words.
    if (reply.error() == QNetworkReply::ContentReSendError)
        return TransportError(QNetworkReply::RemoteHostClosedError,
                              QCoreApplication::translate("QHttp", "Connection closed"));
    return TransportError(reply.error(), reply.errorString());
}

TransportError TransportError::timedOut()
{
    return TransportError(
        QNetworkReply::TimeoutError,
        QCoreApplication::translate("QAbstractSocket", "Socket operation timed out"));
}

} // namespace veltrane
