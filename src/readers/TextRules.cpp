/*
 * Implements the readers' character classes, trimming, strict integer parsing and grapheme-based
 * counting. The class tests answer ASCII directly and ask ICU for the general category or the
 * White_Space property of anything else. Both trims share one template over these tests, and the
 * two counting helpers size a bounds buffer and let characterBounds fill it.
 */
#include "readers/TextRules.h"

#include <unicode/uchar.h>

#include <limits>
#include <memory>

namespace veltrane {

bool isBlank(char16_t c)
{
    if (c < 0x80)
        return c == u' ' || c == u'\t';
    // Surrogate code units have a category of their own, so half of a pair is never blank.
    return u_charType(c) == U_SPACE_SEPARATOR;
}

bool isBlankOrBreak(char16_t c)
{
    if (c < 0x80)
        return c == u' ' || c == u'\t' || (c >= 0x0A && c <= 0x0D);
    // U+0085 is a control character, not a separator, so it is named explicitly.
    if (c == 0x85)
        return true;
    const auto type = u_charType(c);
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

bool isWhiteSpace(char32_t c)
{
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

namespace {

template <typename Pred>
QStringView trimWith(QStringView text, Pred pred)
{
    // Every character of both classes lies in the Basic Multilingual Plane, so a surrogate
    // code unit is never trimmed and comparing code units is exact.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && pred(text[begin].unicode()))
        ++begin;
    while (end > begin && pred(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

} // namespace

QStringView trimBlank(QStringView text)
{
    return trimWith(text, isBlank);
}

QStringView trimBlankOrBreak(QStringView text)
{
    return trimWith(text, isBlankOrBreak);
}

std::optional<qint64> parseInteger(QStringView text)
{
    qsizetype pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    if (pos == text.size())
        return std::nullopt;
    // The magnitude limit is one higher for a negative number, so "-9223372036854775808" is
    // accepted.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    for (; pos < text.size(); ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = c - u'0';
        // This rejects before multiplying: value * 10 + digit exceeds the limit exactly when value
        // > (limit - digit) / 10. At 922337203685477580, a final 7 passes and an 8 fails for a
        // positive number.
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative)
        return value == limit ? std::numeric_limits<qint64>::min() : -qint64(value);
    return qint64(value);
}

char32_t firstCodePoint(QStringView text)
{
    if (text.isEmpty())
        return 0xFFFF;
    const char16_t first = text[0].unicode();
    // A lone or unpaired high surrogate is returned as its own code unit.
    if (QChar::isHighSurrogate(first) && text.size() > 1 && QChar::isLowSurrogate(text[1].unicode()))
        return QChar::surrogateToUcs4(first, text[1].unicode());
    return first;
}

QStringView leadingCharacters(QStringView text, int count)
{
    qsizetype stackBounds[16];
    std::unique_ptr<qsizetype[]> heapBounds;
    qsizetype *bounds = stackBounds;
    // The buffer needs count + 1 offsets, so up to 15 characters fit on the stack.
    if (count + 1 > 16) {
        heapBounds.reset(new qsizetype[count + 1]);
        bounds = heapBounds.get();
    }
    const int found = characterBounds(text, count, bounds);
    // bounds[found] is the end of the last character found, or 0 for empty text.
    return text.first(bounds[found]);
}

int countCharactersUpTo(QStringView text, int limit)
{
    qsizetype stackBounds[16];
    std::unique_ptr<qsizetype[]> heapBounds;
    qsizetype *bounds = stackBounds;
    // It asks for limit + 1 characters, which needs limit + 2 offsets.
    if (limit + 2 > 16) {
        heapBounds.reset(new qsizetype[limit + 2]);
        bounds = heapBounds.get();
    }
    return characterBounds(text, limit + 1, bounds);
}

} // namespace veltrane
