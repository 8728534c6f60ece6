#pragma once

#include <QJsonObject>

#include <cstdio>

namespace veltrane {

// Writes one JSON array of objects to a stream as the objects come, so a large conversion
// never holds the whole array. The bytes are those QJsonDocument would write for the same
// array, compact or indented.
class JsonArrayWriter
{
public:
    enum class Layout { Compact, Indented };

    JsonArrayWriter(std::FILE *stream, Layout layout);

    void begin();
    void write(const QJsonObject &object);
    void end();

    // False once any write to the stream has failed.
    bool ok() const;

private:
    void put(const QByteArray &bytes);

    std::FILE *m_stream;
    Layout m_layout;
    bool m_first = true;
    bool m_failed = false;
};

} // namespace veltrane
