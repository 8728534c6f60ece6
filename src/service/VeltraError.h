#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace veltrane {

// A failure the service client itself recognises, with the French text the panels show.
class VeltraError : public std::exception
{
public:
    enum class Kind { authFailed, httpError, invalidResponse };

    VeltraError(Kind kind, QString serverResponse, int httpStatus);

    static VeltraError authFailed(const QString &serverResponse);
    // status 0 means the reply was not an HTTP response.
    static VeltraError httpError(int status);
    static VeltraError invalidResponse();

    Kind kind() const { return m_kind; }
    QString serverResponse() const { return m_serverResponse; }
    int httpStatus() const { return m_httpStatus; }
    QString description() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_serverResponse;
    int m_httpStatus = 0;
    QByteArray m_what;
};

} // namespace veltrane
