/*
 * Builds the service client's errors through three factory functions and derives their French text
 * from the kind. The UTF-8 copy returned by what() is made once, in the constructor.
 */
#include "service/VeltraError.h"

#include <utility>

namespace veltrane {

VeltraError::VeltraError(Kind kind, QString serverResponse, int httpStatus)
    : m_kind(kind), m_serverResponse(std::move(serverResponse)), m_httpStatus(httpStatus)
{
    // what() returns a pointer into m_what, so the text must live in the object rather than be
    // built on each call.
    m_what = description().toUtf8();
}

VeltraError VeltraError::authFailed(const QString &serverResponse)
{
    return VeltraError(Kind::authFailed, serverResponse, 0);
}

VeltraError VeltraError::httpError(int status)
{
    return VeltraError(Kind::httpError, QString(), status);
}

VeltraError VeltraError::invalidResponse()
{
    return VeltraError(Kind::invalidResponse, QString(), 0);
}

QString VeltraError::description() const
{
    switch (m_kind) {
    case Kind::authFailed:
        return QStringLiteral("Échec de connexion : ") + m_serverResponse;
    case Kind::httpError:
        return QStringLiteral("Erreur HTTP ") + QString::number(m_httpStatus);
    case Kind::invalidResponse:
        break;
    }
    return QStringLiteral("Réponse inattendue du serveur");
}

} // namespace veltrane
