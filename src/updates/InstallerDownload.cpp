#include "updates/InstallerDownload.h"

#include "service/VeltraError.h"
#include "updates/UpdatesLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

namespace veltrane {

namespace {
// Qt's transfer time-out restarts with every byte received: it ends a stalled download, not
// a long one.
constexpr int StallTimeoutMs = 60 * 1000;
constexpr qint64 ChunkBytes = 256 * 1024;
// Without a bound Qt's network thread reads as fast as the server sends and buffers what this
// thread has not written to disk yet: on a fast link and a slow disk, the whole installer.
constexpr qint64 ReadBufferBytes = 1024 * 1024;
} // namespace

InstallerDownload::InstallerDownload(QUrl url, QString destination, QObject *parent)
    : QObject(parent), m_url(std::move(url)), m_destination(std::move(destination))
{
}

InstallerDownload::~InstallerDownload()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void InstallerDownload::start(QNetworkAccessManager &network)
{
    // Beside the destination, so the final rename stays on one file system; hidden (on Linux
    // not even linked into the folder until the rename) so that no half-written installer
    // ever appears under the published name.
    const QFileInfo target(m_destination);
    m_partial = std::make_unique<QTemporaryFile>(
        target.dir().filePath(u'.' + target.fileName() + QStringLiteral(".XXXXXX")));
    if (!m_partial->open()) {
        end(Outcome::Failed, m_partial->errorString());
        return;
    }

    QNetworkRequest request(m_url);
    request.setTransferTimeout(StallTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    m_reply = network.get(request);
    m_reply->setReadBufferSize(ReadBufferBytes);
    connect(m_reply, &QNetworkReply::readyRead, this, &InstallerDownload::writeAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &InstallerDownload::replyFinished);
    qCDebug(lcUpdates) << "downloading" << m_url << "to" << m_destination;
}

void InstallerDownload::cancel()
{
    if (m_outcome != Outcome::Running || !m_reply)
        return;
    m_cancelled = true;
    m_reply->abort(); // finished() arrives from the reply, synchronously
}

void InstallerDownload::writeAvailable()
{
    if (!m_reply || !m_writeError.isEmpty())
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.toInt() != 200) {
        // An error page is not an installer: read and forgotten, the status decides at the end.
        m_reply->skip(m_reply->bytesAvailable());
        return;
    }
    while (m_reply->bytesAvailable() > 0) {
        const QByteArray chunk = m_reply->read(ChunkBytes);
        if (m_partial->write(chunk) != chunk.size()) {
            m_writeError = m_partial->errorString();
            if (!m_reply->isFinished())
                m_reply->abort(); // finished() arrives from the reply, synchronously
            return;
        }
        m_received += chunk.size();
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    emit progressed(m_received, length.isValid() ? length.toLongLong() : -1);
}

void InstallerDownload::replyFinished()
{
    if (!m_reply)
        return;
    if (!m_cancelled)
        writeAvailable(); // whatever arrived with the end of the reply
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    reply->deleteLater();
    if (m_cancelled) {
        end(Outcome::Cancelled);
        return;
    }
    if (!m_writeError.isEmpty()) {
        end(Outcome::Failed, m_writeError);
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const bool httpRefusal = status.isValid() && status.toInt() != 200;
    if (reply->error() != QNetworkReply::NoError && !httpRefusal) {
        end(Outcome::Failed, reply->errorString());
        return;
    }
    if (status.toInt() != 200) {
        end(Outcome::Failed, VeltraError::httpError(status.toInt()).description());
        return;
    }
    putInPlace();
}

void InstallerDownload::putInPlace()
{
    if (!m_partial->flush()) {
        end(Outcome::Failed, m_partial->errorString());
        return;
    }
    m_partial->close();
    // Whatever held the name goes first; a symbolic link is removed itself, its target is
    // never written. A removal that fails shows up as the rename failing.
    QFile::remove(m_destination);
    if (!m_partial->rename(m_destination)) {
        end(Outcome::Failed, m_partial->errorString());
        return;
    }
    m_partial->setAutoRemove(false);
    end(Outcome::Saved);
}

void InstallerDownload::end(Outcome outcome, const QString &errorText)
{
    m_outcome = outcome;
    m_errorText = errorText;
    // A partial file that did not become the installer is removed now, not when this object
    // goes.
    if (outcome != Outcome::Saved)
        m_partial.reset();
    qCDebug(lcUpdates) << "download ended" << int(outcome) << errorText;
    emit finished();
}

} // namespace veltrane
