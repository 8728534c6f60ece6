// Differential target: the BibTeX scanner must find exactly the entries and fields, at exactly
// the same offsets, that ICU's two patterns find.

#include "BibPatternReference.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

// The characters that decide a match, with the neighbours of each class's edges: \w letters,
// marks and joiners, a letter outside the Basic Multilingual Plane, \s and look-alikes that are
// not \s, and lone surrogates (which the scanner must read as ICU does).
const char16_t *const Tokens[] = {
    u"@",          u"{",          u"}",      u"=",      u" ",      u"\n",     u"\t",     u"a",
    u"title",      u"_",          u"7",      u",",      u"\"",     u"\u00E9", u"\u0301", u"\u200C",
    u"\u00A0",     u"\u2028",     u"\u0085", u"\u001C", u"\u200B", u"\u180E", u"\u3000", u"\uFEFF",
    u"\U00010400", u"\U0001F600", u"\xD801", u"\xDC00", u"@a{",    u" = {",   u"{x}",    u"-",
};

// The first byte chooses how the rest becomes text: as UTF-8 (any character), or one token per
// byte, which reaches the interesting shapes much sooner.
QString textFor(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return {};
    const char *rest = reinterpret_cast<const char *>(data + 1);
    if (data[0] % 2 == 0)
        return QString::fromUtf8(rest, qsizetype(size - 1));
    QString text;
    for (std::size_t i = 1; i < size; ++i)
        text += QString::fromUtf16(Tokens[data[i] % std::size(Tokens)]);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace veltrane::reference;
    const QString text = textFor(data, size);
    const QList<BibEntryLayout> scanned = scannerLayout(text);
    const QList<BibEntryLayout> expected = patternLayout(text);
    if (scanned != expected) {
        std::fprintf(stderr, "the scanner and the patterns disagree\nscanner:\n%s\npatterns:\n%s\n",
                     qPrintable(describeLayout(text, scanned)),
                     qPrintable(describeLayout(text, expected)));
        std::abort();
    }
    return 0;
}
