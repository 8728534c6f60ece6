#pragma once

#include <QStringView>

#include <optional>

// Text rules shared by the three readers: the blank classes, trimming, the integer rule and
// counting in user-perceived characters.
namespace veltrane {

// Blank: Unicode space separators (Zs, which holds the no-break space) and the tab.
bool isBlank(char16_t c);
// Blank-or-break: the blanks, U+000A to U+000D, U+0085 and the line and paragraph separators.
bool isBlankOrBreak(char16_t c);
// Unicode White_Space property of a code point.
bool isWhiteSpace(char32_t c);

QStringView trimBlank(QStringView text);
QStringView trimBlankOrBreak(QStringView text);

// The integer rule: an optional single "+" or "-", one or more ASCII digits and nothing else,
// within 64 signed bits.
std::optional<qint64> parseInteger(QStringView text);

// The first code point of a text, or U+FFFF past the end.
char32_t firstCodePoint(QStringView text);

// User-perceived characters (extended grapheme clusters). Readers only ever look at the first
// few characters of a line, so these helpers stop after `count` characters; plain ASCII is
// answered without asking ICU.
//
// Fills bounds[0..k] with the start offsets of the first k characters and the end of the k-th,
// where k (returned) is the smaller of `count` and the number of characters in the text.
// `bounds` must have room for count + 1 offsets.
int characterBounds(QStringView text, int count, qsizetype *bounds);

// The text of the first `count` characters (the whole text when it has fewer).
QStringView leadingCharacters(QStringView text, int count);

// The number of characters in the text, counting no further than `limit` + 1, which is enough
// to tell "at most limit" from "more".
int countCharactersUpTo(QStringView text, int limit);

} // namespace veltrane
