#include "extension/QueryEncoding.h"

#include <QByteArray>

namespace veltrane {

std::optional<QString> percentEncodeQueryValue(const QString &value)
{
    if (!value.isValidUtf16())
        return std::nullopt;
    // Letters, digits and "-._~" always pass; these are the other characters a query item
    // may hold as they are.
    const QByteArray keep("!$'()*,;:@/?");
    return QString::fromLatin1(value.toUtf8().toPercentEncoding(keep));
}

} // namespace veltrane
