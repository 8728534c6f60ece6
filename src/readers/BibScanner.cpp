#include "readers/BibScanner.h"

#include "readers/ReadersLog.h"
#include "readers/TextRules.h"

#include <unicode/regex.h>
#include <unicode/uniset.h>

#include <array>
#include <limits>

namespace veltrane {

namespace {

constexpr char16_t EntryPattern[] = u"@\\w+\\{[^@]+";

// ICU's own definition of \w; BibScanner's tests compare it with the engine for every code point.
constexpr char16_t WordSetPattern[] = u"[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\u200c\\u200d]";

const icu::RegexPattern *compile(const char16_t *source, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    icu::RegexPattern *pattern =
        icu::RegexPattern::compile(icu::UnicodeString(source), flags, parseError, status);
    if (U_FAILURE(status)) {
        qCCritical(lcReaders) << "BibTeX pattern does not compile:" << u_errorName(status);
        delete pattern;
        return nullptr;
    }
    return pattern;
}

const icu::RegexPattern *entryPattern()
{
    static const icu::RegexPattern *pattern = compile(EntryPattern, UREGEX_DOTALL);
    return pattern;
}

const icu::UnicodeSet *frozenSet(const char16_t *source)
{
    UErrorCode status = U_ZERO_ERROR;
    auto *set = new icu::UnicodeSet(icu::UnicodeString(source), status);
    if (U_FAILURE(status))
        qCCritical(lcReaders) << "character set does not compile:" << u_errorName(status);
    set->freeze();
    return set;
}

const icu::UnicodeSet &wordSet()
{
    static const icu::UnicodeSet *set = frozenSet(WordSetPattern);
    return *set;
}

constexpr std::array<bool, 128> asciiWordTable()
{
    std::array<bool, 128> table{};
    for (int c = 0; c < 128; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '_';
    return table;
}
constexpr std::array<bool, 128> AsciiWord = asciiWordTable();

// The code point at `pos` and its length in code units; a lone surrogate stands for itself,
// as in ICU.
inline char32_t codePointAt(QStringView text, qsizetype pos, int &length)
{
    const char16_t c = text[pos].unicode();
    if (QChar::isHighSurrogate(c) && pos + 1 < text.size()
        && QChar::isLowSurrogate(text[pos + 1].unicode())) {
        length = 2;
        return QChar::surrogateToUcs4(c, text[pos + 1].unicode());
    }
    length = 1;
    return c;
}

bool isKnownField(QStringView name)
{
    static const QStringView Known[] = {u"doi",    u"title",  u"journal", u"booktitle", u"year",
                                        u"volume", u"number", u"pages",   u"author"};
    for (QStringView known : Known) {
        if (name == known)
            return true;
    }
    return false;
}

// The value is the raw group without any "{" or "}", trimmed of blank-or-break characters.
QString cleanValue(QStringView raw)
{
    QString value;
    value.reserve(raw.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'{' || c == u'}') {
            value.append(raw.sliced(runStart, i - runStart));
            runStart = i + 1;
        }
    }
    value.append(raw.sliced(runStart));
    const QStringView trimmed = trimBlankOrBreak(value);
    if (trimmed.size() == value.size())
        return value;
    return trimmed.toString();
}

qsizetype wordEnd(QStringView text, qsizetype pos)
{
    while (pos < text.size()) {
        int length = 1;
        if (!BibScanner::isWordCharacter(codePointAt(text, pos, length)))
            break;
        pos += length;
    }
    return pos;
}

// Every \s character lies in the Basic Multilingual Plane and no surrogate is one, so code
// units can be tested one by one.
qsizetype spacesEnd(QStringView text, qsizetype pos)
{
    while (pos < text.size() && BibScanner::isSpaceCharacter(text[pos].unicode()))
        ++pos;
    return pos;
}

// The next "{" or "}" at or after `pos`, or the end. Braces are single code units that never
// occur inside a surrogate pair, so code units can be compared.
qsizetype nextBrace(QStringView text, qsizetype pos)
{
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    while (pos < size && data[pos] != u'{' && data[pos] != u'}')
        ++pos;
    return pos;
}

// After a field name ending at `nameEnd`: \s*=\s*\{ then [^{}]* (\{[^{}]*\}[^{}]*)* then \}.
// Fills the value's bounds and the field's end.
bool matchValue(QStringView entry, qsizetype nameEnd, BibScanner::FieldMatch &match)
{
    const qsizetype size = entry.size();
    qsizetype at = spacesEnd(entry, nameEnd);
    if (at >= size || entry[at] != u'=')
        return false;
    at = spacesEnd(entry, at + 1);
    if (at >= size || entry[at] != u'{')
        return false;
    const qsizetype valueStart = at + 1;
    at = valueStart;
    for (;;) {
        at = nextBrace(entry, at);
        if (at >= size)
            return false;
        if (entry[at] == u'}') {
            match.valueStart = valueStart;
            match.valueEnd = at;
            match.end = at + 1;
            return true;
        }
        // An inner pair holds no brace of its own; a second "{" or the end fails the field.
        at = nextBrace(entry, at + 1);
        if (at >= size || entry[at] != u'}')
            return false;
        ++at;
    }
}

} // namespace

bool BibScanner::isWordCharacter(char32_t c)
{
    if (c < 128)
        return AsciiWord[c];
    return wordSet().contains(static_cast<UChar32>(c));
}

bool BibScanner::isSpaceCharacter(char32_t c)
{
    // ICU's \s is the White_Space property.
    if (c < 128)
        return c == u' ' || (c >= 0x09 && c <= 0x0D);
    return isWhiteSpace(c);
}

BibScanner::BibScanner()
{
    UErrorCode status = U_ZERO_ERROR;
    if (const icu::RegexPattern *pattern = entryPattern())
        m_entryMatcher.reset(pattern->matcher(status));
}

BibScanner::~BibScanner() = default;

bool BibScanner::isEntry(QStringView window)
{
    if (!m_entryMatcher)
        return false;
    if (window.size() > std::numeric_limits<int32_t>::max()) {
        qCWarning(lcReaders) << "BibTeX entry longer than 2^31 code units left out";
        return false;
    }
    m_entryText.setTo(false, reinterpret_cast<const UChar *>(window.utf16()),
                      int32_t(window.size()));
    m_entryMatcher->reset(m_entryText);
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m_entryMatcher->lookingAt(status);
    return found && U_SUCCESS(status);
}

bool BibScanner::findField(QStringView entry, qsizetype from, FieldMatch &match)
{
    const qsizetype size = entry.size();
    qsizetype pos = from;
    bool previousIsWord = false;
    while (pos < size) {
        int length = 1;
        const char32_t c = codePointAt(entry, pos, length);
        const bool word = isWordCharacter(c);
        if (!word || previousIsWord) {
            previousIsWord = word;
            pos += length;
            continue;
        }
        const qsizetype nameEnd = wordEnd(entry, pos + length);
        if (matchValue(entry, nameEnd, match)) {
            match.nameStart = pos;
            match.nameEnd = nameEnd;
            return true;
        }
        // No field can begin inside this word; resume at its end, which is not a word character.
        pos = nameEnd;
        previousIsWord = false;
    }
    return false;
}

void BibScanner::storeField(QStringView name, QStringView rawValue)
{
    // Lower-casing never shortens a name much, so a long name cannot be one the reader uses.
    if (name.size() > 32)
        return;
    QString lowered = name.toString().toLower();
    if (!isKnownField(lowered))
        return;
    m_fields.insert(lowered, cleanValue(rawValue));
}

} // namespace veltrane
