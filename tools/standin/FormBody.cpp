/*
 * Decodes a form-encoded body into a name-to-value table: parse() splits on "&", cuts each pair at
 * its first "=", and percent-decodes both halves before storing them as text.
 */
#include "FormBody.h"

#include <cctype>

namespace veltrane {

QByteArray FormBody::percentDecode(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bound check keeps a "%" in either of the last two places literal, so "100%" and "%4"
        // are copied as they stand.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(uchar(text[i + 1])) &&
            std::isxdigit(uchar(text[i + 2]))) {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

FormBody FormBody::parse(const QByteArray &body)
{
    FormBody form;
    if (body.isEmpty())
        return form;
    for (const QByteArray &pair : body.split('&')) {
        // Empty pieces from "a=1&&b=2" or a trailing "&" are skipped; a pair with no "=" is kept
        // with an empty value.
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        const QString key = QString::fromUtf8(percentDecode(name));
        if (!form.m_pairs.contains(key))
            form.m_pairs.insert(key, QString::fromUtf8(percentDecode(value)));
    }
    return form;
}

} // namespace veltrane
