#include "readers/Authors.h"

#include "readers/CslItem.h"
#include "readers/TextRules.h"

#include <QJsonObject>

namespace veltrane {

namespace {

QJsonObject nameFromPiece(QStringView piece)
{
    QJsonObject name;
    const qsizetype comma = piece.indexOf(u',');
    if (comma < 0) {
        name.insert(csl::Literal, piece.toString());
        return name;
    }
    // Only the first two comma-separated parts count: "Doe, Jr., John" keeps "Jr." as given.
    const qsizetype nextComma = piece.indexOf(u',', comma + 1);
    const QStringView family = piece.first(comma);
    const QStringView given = nextComma < 0 ? piece.sliced(comma + 1)
                                            : piece.sliced(comma + 1, nextComma - comma - 1);
    name.insert(csl::Family, trimBlank(family).toString());
    name.insert(csl::Given, trimBlank(given).toString());
    return name;
}

} // namespace

QJsonArray parseAuthors(QStringView text)
{
    static constexpr QStringView Separator = u"; ";
    QJsonArray names;
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(Separator, start);
        if (end < 0)
            end = text.size();
        const QStringView piece = trimBlankOrBreak(text.sliced(start, end - start));
        if (!piece.isEmpty())
            names.append(nameFromPiece(piece));
        start = end + Separator.size();
    }
    return names;
}

} // namespace veltrane
