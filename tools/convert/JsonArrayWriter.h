#pragma once

#include "readers/CslItem.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringView>

#include <cstdio>

namespace veltrane {

// Writes one JSON array of objects to a stream as the objects come, so a large conversion
// never holds the whole array. The bytes are those QJsonDocument writes for the same array,
// compact or indented; the writer is our own because QJsonDocument builds a fresh byte array
// per item, which cost more than reading the files.
class JsonArrayWriter
{
public:
    enum class Layout { Compact, Indented };

    JsonArrayWriter(std::FILE *stream, Layout layout);

    void begin();
    void write(const QJsonObject &object);
    // A reader item: its compact text is already what QJsonDocument would write.
    void write(const CslItemJson &item);
    void end();

    // False once any write to the stream has failed.
    bool ok() const;

private:
    void writeValue(const QJsonValue &value, int depth);
    void writeObject(const QJsonObject &object, int depth);
    void writeArray(const QJsonArray &array, int depth);
    void writeString(QStringView text);
    void writeIndent(int depth);
    void flushIfFull();
    void flush();

    std::FILE *m_stream;
    Layout m_layout;
    QByteArray m_buffer;
    bool m_first = true;
    bool m_failed = false;
};

} // namespace veltrane
