#pragma once

#include <QByteArray>
#include <QStringList>

namespace veltrane {

// The hand-over between a second launch and the running instance: each argument is one
// frame, a 32-bit big-endian byte count followed by that many bytes of UTF-8.
class ArgumentFrames
{
public:
    static constexpr quint32 MaxFrameBytes = 64 * 1024;
    static constexpr int MaxFrames = 256;

    static QByteArray encode(const QStringList &arguments);

    // Feeds received bytes; complete frames are appended to `arguments`. Returns false when
    // the peer breaks the protocol (a frame too long, too many frames): drop the connection.
    bool feed(const QByteArray &bytes);

    const QStringList &arguments() const { return m_arguments; }
    bool hasPartialFrame() const { return !m_buffer.isEmpty(); }
    bool broken() const { return m_broken; }

private:
    bool m_broken = false;
    QByteArray m_buffer;
    QStringList m_arguments;
};

} // namespace veltrane
