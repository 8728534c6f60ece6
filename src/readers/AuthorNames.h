#pragma once

#include "readers/TextRules.h"

#include <QStringView>

namespace veltrane {

// One name of a name list: {"family", "given"} or {"literal"}.
struct AuthorName
{
    bool literal = false;
    QStringView family; // or the literal name
    QStringView given;
};

// The name-list rule without building anything: calls onName for each name in order. The
// names are views into `text`.
template <typename OnName>
void forEachAuthorName(QStringView text, OnName onName)
{
    static constexpr QStringView Separator = u"; ";
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(Separator, start);
        if (end < 0)
            end = text.size();
        const QStringView piece = trimBlankOrBreak(text.sliced(start, end - start));
        start = end + Separator.size();
        if (piece.isEmpty())
            continue;
        const qsizetype comma = piece.indexOf(u',');
        if (comma < 0) {
            onName(AuthorName{true, piece, {}});
            continue;
        }
        // Only the first two comma-separated parts count: "Doe, Jr., John" keeps "Jr." as given.
        const qsizetype nextComma = piece.indexOf(u',', comma + 1);
        const QStringView given = nextComma < 0 ? piece.sliced(comma + 1)
                                                : piece.sliced(comma + 1, nextComma - comma - 1);
        onName(AuthorName{false, trimBlank(piece.first(comma)), trimBlank(given)});
    }
}

} // namespace veltrane
