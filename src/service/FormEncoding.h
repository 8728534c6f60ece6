#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace veltrane {

// Form encoding of one value as the service reads it: ASCII letters and digits and
// - . _ ~ ! $ ' ( ) * , ; : / ? @ stay as they are; every other character becomes the
// %XX bytes (upper-case hex) of its UTF-8 form.
QByteArray formEncode(const QString &value);

// A form body built pair by pair, in the order the pairs are added.
class FormBody
{
public:
    FormBody &text(const char *name, const QString &value);
    // Integers are written in decimal and never encoded.
    FormBody &integer(const char *name, qint64 value);
    QByteArray bytes() const { return m_bytes; }

private:
    void separate();
    QByteArray m_bytes;
};

} // namespace veltrane
