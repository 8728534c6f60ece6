#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>

namespace veltrane {

// A request that never produced a usable HTTP exchange (refused, dropped, timed out, ...).
// The description is Qt's own text, French once the qtbase_fr translation is loaded.
class TransportError : public std::exception
{
public:
    TransportError(QNetworkReply::NetworkError code, QString description);
    static TransportError fromReply(const QNetworkReply &reply);
    // A transfer that stalled past its time-out, in Qt's own words for TimeoutError.
    static TransportError timedOut();

    QNetworkReply::NetworkError code() const { return m_code; }
    QString description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QNetworkReply::NetworkError m_code;
    QString m_description;
    QByteArray m_what;
};

} // namespace veltrane
