#include "service/TransportError.h"

#include <utility>

namespace veltrane {

TransportError::TransportError(QNetworkReply::NetworkError code, QString description)
    : m_code(code), m_description(std::move(description)), m_what(m_description.toUtf8())
{
}

TransportError TransportError::fromReply(const QNetworkReply &reply)
{
    return TransportError(reply.error(), reply.errorString());
}

} // namespace veltrane
