/*
 * Packs a launch's arguments into length-prefixed frames and unpacks them from bytes that may
 * arrive in pieces. A feeder keeps unread bytes between calls, and once a limit is exceeded it
 * refuses everything after.
 */
#include "app/ArgumentFrames.h"

#include <QtEndian>

namespace veltrane {

QByteArray ArgumentFrames::encode(const QStringList &arguments)
{
    QByteArray out;
    for (const QString &argument : arguments) {
        const QByteArray utf8 = argument.toUtf8();
        char header[4];
        // The count is of UTF-8 bytes, not characters: "é" gets the header 00 00 00 02.
        qToBigEndian<quint32>(quint32(utf8.size()), header);
        out.append(header, 4);
        out.append(utf8);
    }
    return out;
}

bool ArgumentFrames::feed(const QByteArray &bytes)
{
    if (m_broken)
        return false;
    m_buffer.append(bytes);
    while (m_buffer.size() >= 4) {
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData());
        // Checked on the header alone, so an oversized length is refused before its body is
        // buffered; the 257th header breaks the stream.
        if (length > MaxFrameBytes || m_arguments.size() >= MaxFrames) {
            m_broken = true;
            m_buffer.clear();
            return false;
        }
        // An unfinished frame stays buffered for the next feed.
        if (quint32(m_buffer.size()) < 4 + length)
            return true;
        m_arguments.append(QString::fromUtf8(m_buffer.constData() + 4, qsizetype(length)));
        m_buffer.remove(0, 4 + qsizetype(length));
    }
    return true;
}

} // namespace veltrane
