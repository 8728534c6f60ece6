/*
 * Writes a JSON array of objects to a C stdio stream in either compact or indented layout. Output
 * is built in a byte buffer that is written to the stream once it reaches 256 KiB, and again at
 * the end. Calls go begin, any number of write calls, then end, while m_first decides whether a
 * separator is needed. Objects and arrays are serialized recursively by writeObject, writeArray
 * and writeValue, with strings going through appendJsonString. After the first failed write
 * nothing more is written, and ok reports that together with the stream's error flag.
 */
#include "JsonArrayWriter.h"

#include "readers/JsonText.h"

#include <QJsonDocument>
#include <QVariant>

namespace veltrane {

namespace {

// 1 << 18 is 262144 bytes. The size is checked only after a whole element, so the buffer can run
// somewhat past this before it is written out.
constexpr qsizetype FlushSize = 1 << 18;

} // namespace

JsonArrayWriter::JsonArrayWriter(std::FILE *stream, Layout layout)
    : m_stream(stream), m_layout(layout)
{
    // The reserve is 4096 bytes larger than the flush size, so an element that crosses the
    // threshold by a little still fits without the buffer growing.
    m_buffer.reserve(FlushSize + 4096);
}

void JsonArrayWriter::begin()
{
    m_buffer.append(m_layout == Layout::Compact ? "[" : "[\n");
}

void JsonArrayWriter::write(const QJsonObject &object)
{
    // A separator goes before every element but the first. In indented layout, elements sit at
    // depth 1 inside the array.
    if (!m_first)
        m_buffer.append(m_layout == Layout::Compact ? "," : ",\n");
    if (m_layout == Layout::Indented)
        writeIndent(1);
    writeObject(object, 1);
    m_first = false;
    flushIfFull();
}

void JsonArrayWriter::write(const CslItemJson &item)
{
    // Indented layout rebuilds the item as an object so it can be re-indented. Compact layout
    // copies the item's ready-made JSON text as it is.
    if (m_layout == Layout::Indented) {
        write(item.toItem());
        return;
    }
    if (!m_first)
        m_buffer.append(',');
    m_buffer.append(item.json);
    m_first = false;
    flushIfFull();
}

void JsonArrayWriter::end()
{
    // An empty indented array closes as "[\n]\n". Otherwise a newline comes first so the last
    // element ends its own line.
    if (m_layout == Layout::Compact || m_first)
        m_buffer.append("]\n");
    else
        m_buffer.append("\n]\n");
    flush();
    // A failing fflush is recorded, so ok reports data that stayed in stdio's buffer and never
    // reached the file.
    if (std::fflush(m_stream) != 0)
        m_failed = true;
}

bool JsonArrayWriter::ok() const
{
    // Also checks the stream's own error indicator, which stdio may set on its own writes.
    return !m_failed && !std::ferror(m_stream);
}

void JsonArrayWriter::writeIndent(int depth)
{
    m_buffer.append(QByteArray(4 * depth, ' '));
}

void JsonArrayWriter::writeValue(const QJsonValue &value, int depth)
{
    switch (value.type()) {
    case QJsonValue::String:
        writeString(value.toString());
        return;
    case QJsonValue::Object:
        writeObject(value.toObject(), depth);
        return;
    case QJsonValue::Array:
        writeArray(value.toArray(), depth);
        return;
    case QJsonValue::Double:
        // Prints plain digits only if the value converts back exactly and Qt holds it as a 64-bit
        // integer. For example, 3 stored as an integer prints "3", while 3.5 falls through to Qt's
        // text.
        if (const qint64 integer = value.toInteger(); double(integer) == value.toDouble()
                                                      && value.toVariant().typeId()
                                                             == QMetaType::LongLong) {
            m_buffer.append(QByteArray::number(integer));
            return;
        }
        break;
    default:
        break;
    }
    // Doubles, booleans and null never come out of the readers; Qt's own text for them.
    QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    m_buffer.append(QByteArrayView(text).sliced(1, text.size() - 2));
}

void JsonArrayWriter::writeObject(const QJsonObject &object, int depth)
{
    const bool indented = m_layout == Layout::Indented;
    // An empty object gets no members. In indented layout its closing brace goes on a new line at
    // the object's own depth.
    if (object.isEmpty()) {
        m_buffer.append(indented ? "{\n" : "{");
        if (indented)
            writeIndent(depth);
        m_buffer.append('}');
        return;
    }
    m_buffer.append(indented ? "{\n" : "{");
    bool first = true;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        if (!first)
            m_buffer.append(indented ? ",\n" : ",");
        first = false;
        // Members sit one level deeper than their object, and the closing brace comes back to the
        // object's depth.
        if (indented)
            writeIndent(depth + 1);
        writeString(it.key());
        m_buffer.append(indented ? ": " : ":");
        writeValue(it.value(), depth + 1);
    }
    if (indented) {
        m_buffer.append('\n');
        writeIndent(depth);
    }
    m_buffer.append('}');
}

void JsonArrayWriter::writeArray(const QJsonArray &array, int depth)
{
    const bool indented = m_layout == Layout::Indented;
    if (array.isEmpty()) {
        m_buffer.append(indented ? "[\n" : "[");
        if (indented)
            writeIndent(depth);
        m_buffer.append(']');
        return;
    }
    m_buffer.append(indented ? "[\n" : "[");
    bool first = true;
    for (const QJsonValue &element : array) {
        if (!first)
            m_buffer.append(indented ? ",\n" : ",");
        first = false;
        if (indented)
            writeIndent(depth + 1);
        writeValue(element, depth + 1);
    }
    if (indented) {
        m_buffer.append('\n');
        writeIndent(depth);
    }
    m_buffer.append(']');
}

void JsonArrayWriter::writeString(QStringView text)
{
    appendJsonString(m_buffer, text);
}

void JsonArrayWriter::flushIfFull()
{
    if (m_buffer.size() >= FlushSize)
        flush();
}

void JsonArrayWriter::flush()
{
    // Once a write has failed, nothing more is written. A short fwrite marks the failure, and the
    // buffer is emptied either way.
    if (!m_failed && !m_buffer.isEmpty()
        && std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), m_stream)
               != size_t(m_buffer.size()))
        m_failed = true;
    m_buffer.resize(0);
}

} // namespace veltrane
