/*
 * Finds where BibTeX entries and their fields lie in two independent ways, so the two results can
 * be compared. One way uses the reader's BibScanner; the other uses two ICU regular expressions.
 * Both produce BibEntryLayout lists, with entry offsets counted in the whole text and field
 * offsets counted in the entry text. describeLayout turns such a list into readable lines for
 * failure messages.
 */
#include "BibPatternReference.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace veltrane::reference {

namespace {

std::unique_ptr<icu::RegexMatcher> matcher(const char16_t *source, uint32_t flags)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> result(
        new icu::RegexMatcher(icu::UnicodeString(source), flags, status));
    if (U_FAILURE(status))
        return nullptr;
    // Without this, a value with many brace pairs exhausts ICU's 8 MB backtracking stack and the
    // field is silently not found.
    result->setStackLimit(0, status);
    // Returns null when the pattern does not compile or when the stack limit cannot be set.
    return U_SUCCESS(status) ? std::move(result) : nullptr;
}

icu::UnicodeString alias(QStringView text)
{
    icu::UnicodeString string;
    // The string is a read-only alias of the view's UTF-16 data, not a copy, so text must outlive
    // it.
    string.setTo(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    return string;
}

} // namespace

QList<BibEntryLayout> scannerLayout(QStringView text)
{
    QList<BibEntryLayout> layout;
    BibScanner scanner;
    scanner.scanEntries(text, [&](QStringView entry) {
        BibEntryLayout entryLayout;
        // The entry is a view into text, so the difference between the two pointers gives its
        // offset in UTF-16 units.
        entryLayout.start = entry.utf16() - text.utf16();
        entryLayout.end = entryLayout.start + entry.size();
        BibScanner::scanFields(
            entry, [&](const BibScanner::FieldMatch &field) { entryLayout.fields.append(field); });
        layout.append(entryLayout);
    });
    return layout;
}

QList<BibEntryLayout> patternLayout(QStringView text)
{
    QList<BibEntryLayout> layout;
    const auto entries = matcher(u"@\\w+\\{[^@]+", UREGEX_DOTALL);
    const auto fields = matcher(u"(\\w+)\\s*=\\s*\\{([^{}]*(?:\\{[^{}]*\\}[^{}]*)*)\\}", 0);
    if (!entries || !fields)
        qFatal("the reference patterns do not compile");
    // Kept in a named variable because the matcher reads this alias for as long as the search
    // lasts.
    const icu::UnicodeString whole = alias(text);
    entries->reset(whole);
    UErrorCode status = U_ZERO_ERROR;
    while (entries->find(status) && U_SUCCESS(status)) {
        BibEntryLayout entry;
        entry.start = entries->start(status);
        entry.end = entries->end(status);
        // The field matcher is reset on the entry's own text, so its offsets are relative to the
        // entry, as the scanner's are.
        const icu::UnicodeString entryText =
            alias(text.sliced(entry.start, entry.end - entry.start));
        fields->reset(entryText);
        while (fields->find(status) && U_SUCCESS(status)) {
            BibScanner::FieldMatch field;
            field.nameStart = fields->start(1, status);
            field.nameEnd = fields->end(1, status);
            field.valueStart = fields->start(2, status);
            field.valueEnd = fields->end(2, status);
            field.end = fields->end(status);
            entry.fields.append(field);
        }
        layout.append(entry);
    }
    // A failure stops either loop, and the status is checked once here, so a partial layout is
    // never returned.
    if (U_FAILURE(status))
        qFatal("the reference patterns failed: %s", u_errorName(status));
    return layout;
}

QString describeLayout(QStringView text, const QList<BibEntryLayout> &layout)
{
    QString out;
    for (const BibEntryLayout &entry : layout) {
        out += QStringLiteral("entry %1..%2\n").arg(entry.start).arg(entry.end);
        const QStringView entryText = text.sliced(entry.start, entry.end - entry.start);
        for (const BibScanner::FieldMatch &field : entry.fields) {
            // Prints the span from the start of the name to the end of the field, then the name
            // and the raw value inside the brackets.
            out += QStringLiteral("  %1..%2 %3 = [%4]\n")
                       .arg(field.nameStart)
                       .arg(field.end)
                       .arg(entryText.sliced(field.nameStart, field.nameEnd - field.nameStart),
                            entryText.sliced(field.valueStart, field.valueEnd - field.valueStart));
        }
    }
    return out;
}

} // namespace veltrane::reference
