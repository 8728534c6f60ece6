#pragma once

#include <QByteArray>
#include <QIODevice>

namespace veltrane {

// The body of a request that must reach the service at most once. Qt sends a request again on
// its own when the connection closes before any reply byte, but to do so it has to rewind the
// body; this device cannot be rewound, so that second send fails instead and the caller gets
// the closed connection. Post it with DoNotBufferUploadDataAttribute and a Content-Length
// header, or Qt copies it into a buffer of its own that it can rewind.
class OneShotBody : public QIODevice
{
    Q_OBJECT

public:
    explicit OneShotBody(QByteArray bytes, QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_read = 0;
};

} // namespace veltrane
