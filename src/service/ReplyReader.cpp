#include "service/ReplyReader.h"

#include "service/ServiceLog.h"

#include <QNetworkReply>

#include <utility>

namespace veltrane {

ReplyReader::ReplyReader(QNetworkReply *reply, std::chrono::milliseconds timeout,
                         qint64 maxBodyBytes)
    : QObject(reply), m_reply(reply), m_maxBodyBytes(maxBodyBytes)
{
    m_stall.setSingleShot(true);
    m_stall.setInterval(timeout);
    connect(&m_stall, &QTimer::timeout, this, [this] { stop(End::TimedOut); });
    // As Qt's transfer time-out: the clock restarts whenever bytes move either way; zero
    // means no time-out at all.
    const bool timed = timeout.count() > 0;
    const auto moved = [this, timed] {
        if (timed && m_end == End::Open)
            m_stall.start();
    };
    connect(reply, &QNetworkReply::uploadProgress, this, moved);
    connect(reply, &QNetworkReply::downloadProgress, this, moved);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyReader::checkDeclaredLength);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyReader::readAvailable);
    connect(reply, &QNetworkReply::finished, this, [this] {
        m_stall.stop();
        if (m_end == End::Open)
            m_end = End::Finished;
    });
    if (timed)
        m_stall.start();
}

QByteArray ReplyReader::takeBody()
{
    readAvailable();
    return std::exchange(m_body, {});
}

void ReplyReader::readAvailable()
{
    if (m_end == End::TooLarge || m_end == End::TimedOut)
        return;
    // Not read(room + 1): QIODevice::read allocates its whole maximum on every call.
    if (m_reply->bytesAvailable() > m_maxBodyBytes - m_body.size()) {
        stop(End::TooLarge);
        return;
    }
    m_body += m_reply->readAll();
    if (m_body.size() > m_maxBodyBytes)
        stop(End::TooLarge);
}

void ReplyReader::checkDeclaredLength()
{
    // A declared length beyond the limit is refused before its first byte is read.
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > m_maxBodyBytes &&
        m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isNull())
        stop(End::TooLarge);
}

void ReplyReader::stop(End why)
{
    // A finished reply may still go over the limit with the bytes read after its end.
    if (m_end == End::TimedOut || m_end == End::TooLarge)
        return;
    m_end = why;
    m_stall.stop();
    m_body = QByteArray();
    qCDebug(lcService) << (why == End::TimedOut ? "transfer timed out" : "reply over the limit");
    if (m_reply->isRunning())
        m_reply->abort();
}

} // namespace veltrane
