#include "readers/JsonText.h"

namespace veltrane {

namespace {

// Gives a lower-case digit; the value must be between 0 and 15.
inline char hexDigit(unsigned value)
{
    return char(value < 10 ? '0' + value : 'a' + value - 10);
}

} // namespace

void appendJsonString(QByteArray &out, QStringView text)
{
    // Worst case: six bytes per code unit ("\u001f" or a lone surrogate), plus the quotes.
    const qsizetype start = out.size();
    // Six bytes per unit bounds every case: the three-byte form takes three, a surrogate pair
    // takes four for two units, and escapes take at most six.
    out.resize(start + text.size() * 6 + 2);
    char *cursor = out.data() + start;
    *cursor++ = '"';
    const char16_t *src = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *end = src + text.size();
    while (src != end) {
        const char16_t u = *src++;
        if (u < 0x80) {
            if (u >= 0x20 && u != u'"' && u != u'\\') {
                *cursor++ = char(u);
                continue;
            }
            *cursor++ = '\\';
            switch (u) {
            case u'"': *cursor++ = '"'; break;
            case u'\\': *cursor++ = '\\'; break;
            case 0x08: *cursor++ = 'b'; break;
            case 0x0C: *cursor++ = 'f'; break;
            case 0x0A: *cursor++ = 'n'; break;
            case 0x0D: *cursor++ = 'r'; break;
            case 0x09: *cursor++ = 't'; break;
            default:
                *cursor++ = 'u';
                *cursor++ = '0';
                *cursor++ = '0';
                *cursor++ = hexDigit(u >> 4);
                *cursor++ = hexDigit(u & 0xF);
            }
        } else if (u < 0x800) {
            *cursor++ = char(0xC0 | (u >> 6));
            *cursor++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            // Consumes the low surrogate as well, so it is not read again as a unit of its own.
            const char32_t c = QChar::surrogateToUcs4(u, *src++);
            *cursor++ = char(0xF0 | (c >> 18));
            *cursor++ = char(0x80 | ((c >> 12) & 0x3F));
            *cursor++ = char(0x80 | ((c >> 6) & 0x3F));
            *cursor++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            // A lone surrogate has no UTF-8 form; the escape keeps it.
            *cursor++ = '\\';
            *cursor++ = 'u';
            *cursor++ = hexDigit(u >> 12);
            *cursor++ = hexDigit((u >> 8) & 0xF);
            *cursor++ = hexDigit((u >> 4) & 0xF);
            *cursor++ = hexDigit(u & 0xF);
        } else {
            *cursor++ = char(0xE0 | (u >> 12));
            *cursor++ = char(0x80 | ((u >> 6) & 0x3F));
            *cursor++ = char(0x80 | (u & 0x3F));
        }
    }
    *cursor++ = '"';
    // Trims the unused part of the worst-case reservation.
    out.resize(cursor - out.constData());
}

} // namespace veltrane
