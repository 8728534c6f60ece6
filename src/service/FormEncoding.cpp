/*
 * Percent-encodes form values and joins name=value pairs with "&". formEncode walks the string one
 * code point at a time, joining surrogate pairs. It keeps the listed ASCII characters and writes
 * every other one as the upper-case %XX bytes of its UTF-8 form. FormBody appends the pairs in
 * call order.
 */
#include "service/FormEncoding.h"

#include <QStringView>

namespace veltrane {

namespace {

bool keptAsIs(char32_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    switch (c) {
    case u'-':
    case u'.':
    case u'_':
    case u'~':
    case u'!':
    case u'$':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u',':
    case u';':
    case u':':
    case u'/':
    case u'?':
    case u'@':
        return true;
    default:
        return false;
    }
}

void appendEscaped(QByteArray &out, char32_t codePoint)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    // A code point above U+FFFF goes back to a surrogate pair here and then to four UTF-8 bytes.
    // For example, U+00E9 gives C3 A9 and is written as %C3%A9.
    const QByteArray utf8 = QString::fromUcs4(&codePoint, 1).toUtf8();
    for (const char byte : utf8) {
        const auto b = static_cast<unsigned char>(byte);
        out.append('%').append(hex[b >> 4]).append(hex[b & 0xF]);
    }
}

} // namespace

QByteArray formEncode(const QString &value)
{
    QByteArray out;
    // This is only a hint. One code unit can become up to nine output bytes (three %XX groups), so
    // append still grows the array when needed.
    out.reserve(value.size() * 3);
    const QChar *p = value.constData();
    const QChar *end = p + value.size();
    while (p < end) {
        char32_t c = p->unicode();
        if (p->isHighSurrogate() && p + 1 < end && p[1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(p[0], p[1]);
            p += 2;
        } else {
            // A lone surrogate cannot travel as UTF-8. Writing the value unencoded would let
            // its "&" and "=" split the body into forged pairs, so the code unit is sent as
            // U+FFFD and the rest of the value stays encoded.
            if (p->isSurrogate())
                c = QChar::ReplacementCharacter;
            ++p;
        }
        if (keptAsIs(c))
            out.append(static_cast<char>(c));
        else
            appendEscaped(out, c);
    }
    return out;
}

void FormBody::separate()
{
    // No "&" goes before the first pair; one goes between each later pair.
    if (!m_bytes.isEmpty())
        m_bytes.append('&');
}

FormBody &FormBody::text(const char *name, const QString &value)
{
    separate();
    m_bytes.append(name).append('=').append(formEncode(value));
    return *this;
}

FormBody &FormBody::integer(const char *name, qint64 value)
{
    separate();
    m_bytes.append(name).append('=').append(QByteArray::number(value));
    return *this;
}

} // namespace veltrane
