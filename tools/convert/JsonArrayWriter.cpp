#include "JsonArrayWriter.h"

#include <QByteArray>
#include <QJsonDocument>

namespace veltrane {

JsonArrayWriter::JsonArrayWriter(std::FILE *stream, Layout layout)
    : m_stream(stream), m_layout(layout)
{
}

void JsonArrayWriter::begin()
{
    put(m_layout == Layout::Compact ? QByteArrayLiteral("[") : QByteArrayLiteral("[\n"));
}

void JsonArrayWriter::write(const QJsonObject &object)
{
    if (m_layout == Layout::Compact) {
        if (!m_first)
            put(QByteArrayLiteral(","));
        put(QJsonDocument(object).toJson(QJsonDocument::Compact));
    } else {
        if (!m_first)
            put(QByteArrayLiteral(",\n"));
        // An element of an indented array is the indented object shifted by one level.
        QByteArray text = QJsonDocument(object).toJson(QJsonDocument::Indented);
        if (text.endsWith('\n'))
            text.chop(1);
        QByteArray shifted;
        shifted.reserve(text.size() + text.size() / 8 + 8);
        qsizetype lineStart = 0;
        while (lineStart <= text.size()) {
            qsizetype lineEnd = text.indexOf('\n', lineStart);
            if (lineEnd < 0)
                lineEnd = text.size();
            shifted.append("    ").append(QByteArrayView(text).sliced(lineStart, lineEnd - lineStart));
            if (lineEnd < text.size())
                shifted.append('\n');
            lineStart = lineEnd + 1;
        }
        put(shifted);
    }
    m_first = false;
}

void JsonArrayWriter::end()
{
    if (m_layout == Layout::Compact)
        put(QByteArrayLiteral("]\n"));
    else
        put(m_first ? QByteArrayLiteral("]\n") : QByteArrayLiteral("\n]\n"));
    if (std::fflush(m_stream) != 0)
        m_failed = true;
}

bool JsonArrayWriter::ok() const
{
    return !m_failed && !std::ferror(m_stream);
}

void JsonArrayWriter::put(const QByteArray &bytes)
{
    if (m_failed)
        return;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream) != size_t(bytes.size()))
        m_failed = true;
}

} // namespace veltrane
