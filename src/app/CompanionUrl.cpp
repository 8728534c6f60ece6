#include "app/CompanionUrl.h"

#include <QUrl>
#include <QUrlQuery>

#include <unicode/regex.h>

#include <memory>

namespace veltrane {
namespace {

constexpr char16_t DOINonSuffixSegments[] =
    u"/(full|abstract|epdf|pdf|html|references|citedby|supplement|figures|related|permissions"
    u"|rss|media)$";

// Built once and shared; a matcher is made per call, which ICU allows from any thread.
const icu::RegexPattern &doiNonSuffixSegments()
{
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
            icu::UnicodeString(DOINonSuffixSegments), UREGEX_CASE_INSENSITIVE, parseError,
            status));
        Q_ASSERT(U_SUCCESS(status));
        return compiled;
    }();
    return *pattern;
}

// The scheme as written: the text before the first ":", when it has the shape of a scheme.
QString rawScheme(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return {};
    const QString scheme = text.left(colon);
    for (qsizetype i = 0; i < scheme.size(); ++i) {
        const char16_t c = scheme.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        const bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!(letter || (i > 0 && other)))
            return {};
    }
    return scheme;
}

// The host as written, between "//" and the path, query or fragment, without the user
// information and the port; none when the URL has no authority.
std::optional<QString> rawHost(const QString &text, qsizetype schemeLength)
{
    const QStringView rest = QStringView(text).mid(schemeLength + 1);
    if (!rest.startsWith(u"//"))
        return std::nullopt;
    QStringView authority = rest.mid(2);
    for (qsizetype i = 0; i < authority.size(); ++i) {
        const QChar c = authority.at(i);
        if (c == u'/' || c == u'?' || c == u'#') {
            authority = authority.left(i);
            break;
        }
    }
    const qsizetype at = authority.lastIndexOf(u'@');
    if (at >= 0)
        authority = authority.mid(at + 1);
    if (!authority.startsWith(u'[')) {
        const qsizetype colon = authority.lastIndexOf(u':');
        if (colon >= 0)
            authority = authority.left(colon);
    }
    if (authority.isEmpty())
        return std::nullopt;
    return authority.toString();
}

} // namespace

std::optional<CompanionRequest> readCompanionUrl(const QString &text)
{
    const QString scheme = rawScheme(text);
    if (scheme != u"veltrane")
        return std::nullopt;
    const QUrl url(text);
    const std::optional<QString> host = rawHost(text, scheme.size());
    if (!host || *host != u"import")
        return CompanionRequest{CompanionRequest::Kind::openApp, {}};

    if (!url.isValid() || !url.hasQuery())
        return std::nullopt;
    // Names and values fully decoded; QUrlQuery leaves "+" as it is.
    const QUrlQuery query(url);
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name != u"doi")
            continue;
        if (value.isEmpty())
            return std::nullopt;
        return CompanionRequest{CompanionRequest::Kind::importDOI, value};
    }
    return std::nullopt;
}

QString cleanDOI(const QString &doi)
{
    // QString and icu::UnicodeString are both UTF-16: ICU reads the text in place.
    const icu::UnicodeString text(false, reinterpret_cast<const char16_t *>(doi.utf16()),
                                  int32_t(doi.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(doiNonSuffixSegments().matcher(text, status));
    if (U_FAILURE(status) || !matcher->find(status) || U_FAILURE(status))
        return doi;
    const int32_t start = matcher->start(status);
    if (U_FAILURE(status))
        return doi;
    return doi.left(start);
}

} // namespace veltrane
