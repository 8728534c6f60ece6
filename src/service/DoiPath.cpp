/*
 * Turns a DOI into a URL path. Characters that would end or break a path segment are
 * percent-escaped, and the slash beside a "." or ".." segment is escaped as well so URL
 * normalisation cannot remove that segment.
 */
#include "service/DoiPath.h"

#include <QStringList>

namespace veltrane {

namespace {

bool isDotSegment(const QString &segment)
{
    return segment == u"." || segment == u"..";
}

QString escapedSegment(const QString &segment)
{
    QString out;
    out.reserve(segment.size());
    for (const QChar c : segment) {
        switch (c.unicode()) {
        case u'%':
        case u'?':
        case u'#':
        case u' ':
        case u'<':
        case u'>':
        case u'"':
        case u'{':
        case u'}':
        case u'|':
        case u'\\':
        case u'^':
        case u'`':
            // Escapes use upper-case two-digit hex: "#" becomes "%23" and a space "%20".
            out += u'%' + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::optional<QString> doiPath(const QString &doi)
{
    const QStringList segments = doi.split(u'/');
    // A DOI that is only "." or ".." has no usable path.
    if (segments.size() == 1 && isDotSegment(doi))
        return std::nullopt;
    QString path;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            // A leading dot segment leans on the segment after it, any other on the one before.
            const bool joined = isDotSegment(segments[i]) || (i == 1 && isDotSegment(segments[0]));
            path += joined ? QStringLiteral("%2F") : QStringLiteral("/");
        }
        path += escapedSegment(segments[i]);
    }
    return path;
}

} // namespace veltrane
