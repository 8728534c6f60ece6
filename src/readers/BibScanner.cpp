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
constexpr char16_t FieldPattern[] = u"(\\w+)\\s*=\\s*\\{([^{}]*(?:\\{[^{}]*\\}[^{}]*)*)\\}";

// ICU's own definition of \w; BibScanner's tests compare it with the engine for every code point.
constexpr char16_t WordSetPattern[] = u"[\\p{Alphabetic}\\p{M}\\p{Nd}\\p{Pc}\\u200c\\u200d]";
// A superset of ICU's \s: the scanner only uses it to look past the spaces before "=".
constexpr char16_t SpaceSetPattern[] = u"[\\p{WhiteSpace}\\p{Z}\\t\\n\\f\\r]";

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

const icu::RegexPattern *fieldPattern()
{
    static const icu::RegexPattern *pattern = compile(FieldPattern, 0);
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

const icu::UnicodeSet &spaceSet()
{
    static const icu::UnicodeSet *set = frozenSet(SpaceSetPattern);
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

} // namespace

bool BibScanner::isWordCharacter(char32_t c)
{
    if (c < 128)
        return AsciiWord[c];
    return wordSet().contains(static_cast<UChar32>(c));
}

bool BibScanner::isSpaceCharacter(char32_t c)
{
    if (c < 128)
        return c == u' ' || (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x1F);
    return spaceSet().contains(static_cast<UChar32>(c));
}

BibScanner::BibScanner()
{
    UErrorCode status = U_ZERO_ERROR;
    if (const icu::RegexPattern *pattern = entryPattern())
        m_entryMatcher.reset(pattern->matcher(status));
    status = U_ZERO_ERROR;
    if (const icu::RegexPattern *pattern = fieldPattern())
        m_fieldMatcher.reset(pattern->matcher(status));
    if (m_fieldMatcher) {
        // Each brace pair inside a value keeps a backtracking frame; the default 8 MB limit
        // would make a long value with many pairs silently disappear.
        status = U_ZERO_ERROR;
        m_fieldMatcher->setStackLimit(0, status);
    }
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
    // The entry text runs to the next "@" or the end: exactly this window.
    return found && U_SUCCESS(status);
}

bool BibScanner::scanFields(QStringView entry)
{
    if (!m_fieldMatcher)
        return false;
    m_fieldText.setTo(false, reinterpret_cast<const UChar *>(entry.utf16()), int32_t(entry.size()));
    m_fieldMatcher->reset(m_fieldText);

    bool anyField = false;
    const qsizetype size = entry.size();
    qsizetype pos = 0;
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

        // A word starts here: find its end, then look past white space for "=".
        qsizetype wordEnd = pos + length;
        while (wordEnd < size) {
            const char32_t next = codePointAt(entry, wordEnd, length);
            if (!isWordCharacter(next))
                break;
            wordEnd += length;
        }
        qsizetype after = wordEnd;
        while (after < size) {
            const char32_t next = codePointAt(entry, after, length);
            if (!isSpaceCharacter(next))
                break;
            after += length;
        }
        if (after < size && entry[after] == u'=') {
            UErrorCode status = U_ZERO_ERROR;
            if (m_fieldMatcher->lookingAt(pos, status) && U_SUCCESS(status)) {
                anyField = true;
                const qsizetype nameStart = m_fieldMatcher->start(1, status);
                const qsizetype nameEnd = m_fieldMatcher->end(1, status);
                const qsizetype valueStart = m_fieldMatcher->start(2, status);
                const qsizetype valueEnd = m_fieldMatcher->end(2, status);
                const qsizetype matchEnd = m_fieldMatcher->end(status);
                if (U_SUCCESS(status)) {
                    storeField(entry.sliced(nameStart, nameEnd - nameStart),
                               entry.sliced(valueStart, valueEnd - valueStart));
                    // A match ends with "}", so the next code point cannot continue a word.
                    pos = matchEnd;
                    previousIsWord = false;
                    continue;
                }
            } else if (U_FAILURE(status)) {
                qCWarning(lcReaders) << "BibTeX field pattern failed:" << u_errorName(status);
            }
        }
        // No match can begin inside this word; resume at its end, which is not a word character.
        pos = wordEnd;
        previousIsWord = false;
    }
    return anyField;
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
