#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace veltrane {

// Finds BibTeX entries and their braced fields in linear time and constant extra memory.
//
// An entry is "@", a \w word, "{" and the text up to the next "@". A field is a \w word, \s*,
// "=", \s*, "{", a value whose brace pairs nest one level deep, and "}"; ICU's engine kept a
// backtracking frame per inner brace pair of such a value (about 55 bytes per input byte), so
// fields are matched by hand. The match is deterministic: "[^{}]*" runs stop only at a brace,
// so giving characters back can never put a "}" where the closing brace must be, and a value
// either closes at the first brace the greedy reading cannot use or not at all.
//
// Finding fields with a plain find() would try at every position, and inside a long word every
// try reads to the end of the word before failing: quadratic. A field can only begin where a
// word begins (the name must run to the end of its word before \s*= can follow), and one
// beginning inside a word exists exactly when one begins at the start of that word, with the
// same end. So only word starts are tried, which finds exactly the fields find() would.
class BibScanner
{
public:
    // One field: offsets into the entry text of its name, its raw value (inside the outer
    // braces) and the end of the whole field (after the closing brace).
    struct FieldMatch
    {
        qsizetype nameStart = 0;
        qsizetype nameEnd = 0;
        qsizetype valueStart = 0;
        qsizetype valueEnd = 0;
        qsizetype end = 0;

        friend bool operator==(const FieldMatch &, const FieldMatch &) = default;
    };

    BibScanner();
    ~BibScanner();
    BibScanner(const BibScanner &) = delete;
    BibScanner &operator=(const BibScanner &) = delete;

    // Calls onEntry(fields, anyField) once per entry text, in file order. `fields` holds only
    // the fields the reader converts (lower-case names, cleaned values); `anyField` tells whether
    // the entry had any field at all.
    template <typename OnEntry> void scan(QStringView text, OnEntry onEntry)
    {
        scanEntries(text, [&](QStringView entry) {
            m_fields.clear();
            bool anyField = false;
            scanFields(entry, [&](const FieldMatch &field) {
                anyField = true;
                storeField(entry.sliced(field.nameStart, field.nameEnd - field.nameStart),
                           entry.sliced(field.valueStart, field.valueEnd - field.valueStart));
            });
            onEntry(m_fields, anyField);
        });
    }

    // Calls onEntry(entryText) for every entry text, in file order.
    template <typename OnEntry> void scanEntries(QStringView text, OnEntry onEntry)
    {
        qsizetype at = text.indexOf(u'@');
        while (at >= 0) {
            const qsizetype next = text.indexOf(u'@', at + 1);
            const qsizetype end = next < 0 ? text.size() : next;
            const QStringView window = text.sliced(at, end - at);
            // The entry text runs to the next "@" or the end: exactly this window.
            if (isEntry(window))
                onEntry(window);
            at = next;
        }
    }

    // Calls onField(match) for every field of an entry text, in order, as successive find()s
    // of the field pattern would report them.
    template <typename OnField> static void scanFields(QStringView entry, OnField onField)
    {
        FieldMatch match;
        qsizetype from = 0;
        while (findField(entry, from, match)) {
            onField(match);
            from = match.end;
        }
    }

    // The first field at or after `from`, which must be 0 or the end of a previous field (a
    // word character there starts a word).
    static bool findField(QStringView entry, qsizetype from, FieldMatch &match);

    // ICU's \w and \s, exactly; the tests check both for every code point against the engine.
    static bool isWordCharacter(char32_t c);
    static bool isSpaceCharacter(char32_t c);

private:
    bool isEntry(QStringView window);
    void storeField(QStringView name, QStringView rawValue);

    // A read-only alias of the caller's text, so ICU reads the QString's buffer without a copy.
    icu::UnicodeString m_entryText;
    std::unique_ptr<icu::RegexMatcher> m_entryMatcher;
    QHash<QString, QString> m_fields;
};

} // namespace veltrane
