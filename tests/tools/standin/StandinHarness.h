#pragma once

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <memory>

// Runs the real veltrane-standin executable and talks to it over loopback HTTP.
class StandinHarness
{
public:
    struct Reply
    {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        int status = 0;
        QByteArray contentType;
        QByteArray body;
        QJsonObject json() const;
    };

    static QString executable();

    ~StandinHarness();

    // Starts the stand-in and reads its first line; false (with a test failure message in
    // lastError()) when it did not come up.
    bool start(const QStringList &arguments = {});
    QUrl url(const QString &path) const;
    QProcess &process() { return m_process; }
    QString lastError() const { return m_error; }

    Reply post(const QString &path, const QByteArray &body,
               const QByteArray &contentType = "application/x-www-form-urlencoded");
    Reply get(const QString &path, const QByteArray &accept = {});
    // The reply of a request already sent, once it has finished.
    static Reply finish(QNetworkReply *reply);
    QNetworkReply *sendPost(const QString &path, const QByteArray &body);

    // Signs in with the demo account and returns the session token.
    QString signIn(const QString &email = QStringLiteral("demo@veltrane.test"),
                   const QString &password = QStringLiteral("veltrane"));

private:
    QProcess m_process;
    QNetworkAccessManager m_network;
    quint16 m_port = 0;
    QString m_error;
};
