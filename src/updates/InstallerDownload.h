#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

namespace veltrane {

// One installer download, streamed to a temporary file beside the destination as the
// bytes arrive (installers weigh hundreds of megabytes and never sit in memory). Only a
// complete HTTP 200 body takes the destination's place; anything else leaves no file behind.
class InstallerDownload : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Running, Saved, Failed, Cancelled };

    InstallerDownload(QUrl url, QString destination, QObject *parent = nullptr);
    // A download still running is abandoned and its partial file removed.
    ~InstallerDownload() override;

    // Sends the request; finished() may be emitted before this returns (no partial file).
    void start(QNetworkAccessManager &network);
    // Stops a running download and removes the partial file; finished() follows.
    void cancel();

    Outcome outcome() const { return m_outcome; }
    // What went wrong, for the user, when the outcome is Failed.
    QString errorText() const { return m_errorText; }
    QString destination() const { return m_destination; }

signals:
    // total is -1 while the size is unknown.
    void progressed(qint64 received, qint64 total);
    void finished();

private:
    void writeAvailable();
    void replyFinished();
    void putInPlace();
    void end(Outcome outcome, const QString &errorText = {});

    QUrl m_url;
    QString m_destination;
    std::unique_ptr<QTemporaryFile> m_partial;
    QPointer<QNetworkReply> m_reply;
    qint64 m_received = 0;
    bool m_cancelled = false;
    QString m_writeError;
    QString m_errorText;
    Outcome m_outcome = Outcome::Running;
};

} // namespace veltrane
