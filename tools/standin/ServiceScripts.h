#pragma once

#include "HttpMessage.h"

#include <QJsonObject>
#include <QString>

namespace veltrane {

class FormBody;
class ServiceState;
struct StandinAccount;

// The seven scripts of the dovadagraphy service. Like the PHP scripts they stand in for, they
// answer HTTP 200 with a JSON object whatever happened, and read their pairs only from a body
// sent as "application/x-www-form-urlencoded".
class ServiceScripts
{
public:
    explicit ServiceScripts(ServiceState &state) : m_state(state) {}

    // The route name of a script path ("/Ajax/Login.php" -> "login"), or an empty string.
    static QString routeForPath(const QByteArray &path);

    HttpResponse handle(const QString &route, const HttpRequest &request);

private:
    QJsonObject login(const FormBody &form);
    QJsonObject infoLogin(const FormBody &form);
    QJsonObject doublon(StandinAccount &account, const FormBody &form);
    QJsonObject ajout(StandinAccount &account, const FormBody &form);
    QJsonObject groupe(StandinAccount &account, const FormBody &form);
    QJsonObject dovada(StandinAccount &account, const FormBody &form);
    QJsonObject note(StandinAccount &account, const FormBody &form);

    ServiceState &m_state;
};

} // namespace veltrane
