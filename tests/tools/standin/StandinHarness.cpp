/*
 * Drives a veltrane-standin child over loopback HTTP. start launches it and takes the port from
 * its first stdout line, and url builds addresses on that port. post and get send requests through
 * one network manager and block in finish until the reply ends. sendPost leaves the reply pending,
 * so a test can act while the request is in flight and collect the reply later with finish. The
 * destructor terminates the child and kills it if it has not exited after ten seconds.
 */
#include "StandinHarness.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>

QJsonObject StandinHarness::Reply::json() const
{
    // A body that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

QString StandinHarness::executable()
{
    return QStringLiteral(VELTRANE_BIN_DIR "/veltrane-standin");
}

StandinHarness::~StandinHarness()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
}

bool StandinHarness::start(const QStringList &arguments)
{
    // The channels are not merged, so stderr stays separate and can be quoted in m_error when no
    // line arrives.
    m_process.start(executable(), arguments);
    QDeadlineTimer deadline(20000);
    while (!m_process.canReadLine()) {
        // The loop stops on timeout, on the child's exit or on a failed wait; the inner check
        // still accepts a line that arrived just as the wait ended.
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning ||
            !m_process.waitForReadyRead(int(deadline.remainingTime()))) {
            if (!m_process.canReadLine()) {
                m_error = QStringLiteral("no first line; stderr: ") +
                          QString::fromLocal8Bit(m_process.readAllStandardError());
                return false;
            }
        }
    }
    const QString line = QString::fromUtf8(m_process.readLine());
    static const QRegularExpression pattern(
        QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)\n$"));
    const auto match = pattern.match(line);
    if (!match.hasMatch()) {
        m_error = QStringLiteral("unexpected first line: ") + line;
        return false;
    }
    m_port = quint16(match.captured(1).toUInt());
    // A port of 0 counts as not started.
    return m_port != 0;
}

QUrl StandinHarness::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

StandinHarness::Reply StandinHarness::finish(QNetworkReply *reply)
{
    // Waits at most 20 seconds; after that, the error, status and body are read in whatever state
    // the reply is in.
    if (!reply->isFinished()) {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(20000);
    }
    Reply result;
    result.error = reply->error();
    // Status stays 0 when no HTTP response arrived.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.body = reply->readAll();
    // The reply is freed later by the event loop, so callers must not use it after finish.
    reply->deleteLater();
    return result;
}

QNetworkReply *StandinHarness::sendPost(const QString &path, const QByteArray &body)
{
    QNetworkRequest request(url(path));
    // Always form-encoded; the returned reply must be handed to finish to be read and freed.
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    return m_network.post(request, body);
}

StandinHarness::Reply StandinHarness::post(const QString &path, const QByteArray &body,
                                           const QByteArray &contentType)
{
    QNetworkRequest request(url(path));
    // An empty content type sends the body with no Content-Type header.
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return finish(m_network.post(request, body));
}

StandinHarness::Reply StandinHarness::get(const QString &path, const QByteArray &accept)
{
    QNetworkRequest request(url(path));
    if (!accept.isEmpty())
        request.setRawHeader("Accept", accept);
    return finish(m_network.get(request));
}

QString StandinHarness::signIn(const QString &email, const QString &password)
{
    // Percent-encoding keeps an "&" or "=" inside the email or password from splitting the form
    // fields.
    const Reply reply = post(QStringLiteral("/Ajax/Login.php"),
                             "email=" + QUrl::toPercentEncoding(email) +
                                 "&password=" + QUrl::toPercentEncoding(password));
    // Empty when the reply is not JSON or lacks "sessionCon".
    return reply.json().value(u"sessionCon").toString();
}
