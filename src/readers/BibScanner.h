#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace veltrane {

// Runs the two BibTeX patterns with ICU's regular-expression engine over a text in linear time.
//
// Finding fields with a plain find() tries the field pattern at every position, and inside a
// long word every try reads to the end of the word before failing: quadratic. A field match
// can only begin where a word begins (\w+ must run to the end of its word before \s*= can
// follow), and one beginning inside a word exists exactly when one begins at the start of that
// word, with the same end. So trying only at word starts, and only where the word is followed
// by optional white space and "=", finds exactly the matches find() would.
class BibScanner
{
public:
    BibScanner();
    ~BibScanner();
    BibScanner(const BibScanner &) = delete;
    BibScanner &operator=(const BibScanner &) = delete;

    // Calls onEntry(fields, anyField) once per entry text, in file order. `fields` holds only
    // the fields the reader converts (lower-case names, cleaned values); `anyField` tells whether
    // the entry had any field at all.
    template <typename OnEntry>
    void scan(QStringView text, OnEntry onEntry)
    {
        qsizetype at = text.indexOf(u'@');
        while (at >= 0) {
            qsizetype next = text.indexOf(u'@', at + 1);
            const qsizetype end = next < 0 ? text.size() : next;
            const QStringView window = text.sliced(at, end - at);
            if (isEntry(window)) {
                m_fields.clear();
                const bool anyField = scanFields(window);
                onEntry(m_fields, anyField);
            }
            at = next;
        }
    }

    // Whether ICU's \w and \s agree with the sets the scanner uses to skip ahead; the tests
    // check it for every code point.
    static bool isWordCharacter(char32_t c);
    static bool isSpaceCharacter(char32_t c);

private:
    bool isEntry(QStringView window);
    bool scanFields(QStringView entry);
    void storeField(QStringView name, QStringView rawValue);

    // Read-only aliases of the caller's text, so ICU reads the QString's buffer without a copy.
    icu::UnicodeString m_entryText;
    icu::UnicodeString m_fieldText;
    std::unique_ptr<icu::RegexMatcher> m_entryMatcher;
    std::unique_ptr<icu::RegexMatcher> m_fieldMatcher;
    QHash<QString, QString> m_fields;
};

} // namespace veltrane
