#pragma once

#include <QStringView>

namespace veltrane {

// Walks the lines of a text as if every CR LF pair, then every remaining CR, had been replaced by
// LF and the text split at LF, without building the replaced text. A text ending in a line break
// has a last, empty line, as the split would give.
class Lines
{
public:
    explicit Lines(QStringView text) : m_text(text) {}

    bool next(QStringView &line)
    {
        if (m_pos > m_text.size())
            return false;
        const char16_t *begin = reinterpret_cast<const char16_t *>(m_text.utf16());
        const qsizetype size = m_text.size();
        qsizetype end = m_pos;
        while (end < size) {
            const char16_t c = begin[end];
            if (c == u'\n' || c == u'\r')
                break;
            ++end;
        }
        line = m_text.sliced(m_pos, end - m_pos);
        if (end == size)
            m_pos = size + 1;
        else if (begin[end] == u'\r' && end + 1 < size && begin[end + 1] == u'\n')
            m_pos = end + 2;
        else
            m_pos = end + 1;
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Hands every line of text to record.readLine, then closes the last record with record.finish.
template <typename Record>
void feedLines(QStringView text, Record &record)
{
    Lines lines(text);
    QStringView line;
    while (lines.next(line))
        record.readLine(line);
    record.finish();
}

} // namespace veltrane
