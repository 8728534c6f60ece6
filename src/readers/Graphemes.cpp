#include "readers/TextRules.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <limits>
#include <memory>

namespace veltrane {

namespace {

// Creating a character break iterator loads rules and costs far more than using one, so each
// thread keeps its own.
icu::BreakIterator *characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> created(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            created.reset();
        return created;
    }();
    return iterator.get();
}

// ASCII letters, digits and punctuation each form a character of their own, except a carriage
// return followed by a line feed; returns how many leading code units are of that easy kind.
qsizetype simplePrefix(QStringView text, qsizetype limit)
{
    qsizetype k = 0;
    while (k < text.size() && k < limit) {
        const char16_t c = text[k].unicode();
        if (c >= 0x80 || c == u'\r')
            break;
        ++k;
    }
    return k;
}

bool startsCharacterAfterAscii(QStringView text, qsizetype pos)
{
    const char16_t unit = text[pos].unicode();
    if (unit < 0x80)
        return true; // a carriage return after ASCII starts a character too
    UChar32 c = unit;
    if (QChar::isHighSurrogate(unit) && pos + 1 < text.size()
        && QChar::isLowSurrogate(text[pos + 1].unicode()))
        c = QChar::surrogateToUcs4(unit, text[pos + 1].unicode());
    const int kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
    return kind != U_GCB_EXTEND && kind != U_GCB_ZWJ && kind != U_GCB_SPACING_MARK;
}

} // namespace

int characterBounds(QStringView text, int count, qsizetype *bounds)
{
    bounds[0] = 0;
    if (count <= 0 || text.isEmpty())
        return 0;

    // When the first `count` code units are plain ASCII and the next one starts a character of
    // its own, each of those units is one character. After ASCII, only an extending mark, a
    // spacing mark or a zero-width joiner continues the previous character.
    const qsizetype simple = simplePrefix(text, qsizetype(count) + 1);
    if (simple == text.size() || simple > count
        || (simple == count && startsCharacterAfterAscii(text, simple))) {
        const int found = int(qMin<qsizetype>(simple, count));
        for (int i = 1; i <= found; ++i)
            bounds[i] = i;
        return found;
    }

    icu::BreakIterator *iterator = characterIterator();
    UErrorCode status = U_ZERO_ERROR;
    UText utext = UTEXT_INITIALIZER;
    // Only the first few characters are wanted, so a line longer than ICU's 32-bit lengths can
    // be cut without changing them.
    const int64_t length = qMin<qsizetype>(text.size(), std::numeric_limits<int32_t>::max());
    utext_openUChars(&utext, reinterpret_cast<const UChar *>(text.utf16()), length, &status);
    if (iterator)
        iterator->setText(&utext, status);
    if (!iterator || U_FAILURE(status)) {
        // Without ICU's rules, fall back to code points rather than fail.
        utext_close(&utext);
        int found = 0;
        qsizetype pos = 0;
        while (found < count && pos < text.size()) {
            pos += (text[pos].isHighSurrogate() && pos + 1 < text.size()
                    && text[pos + 1].isLowSurrogate()) ? 2 : 1;
            bounds[++found] = pos;
        }
        return found;
    }

    int found = 0;
    iterator->first();
    while (found < count) {
        const int32_t next = iterator->next();
        if (next == icu::BreakIterator::DONE)
            break;
        bounds[++found] = next;
    }
    // The iterator keeps a shallow clone of the UText pointing into the caller's buffer; it is
    // never read again before the next setText.
    utext_close(&utext);
    return found;
}

} // namespace veltrane
