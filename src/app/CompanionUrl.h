#pragma once

#include <QString>

#include <optional>

namespace veltrane {

// What a URL of the companion scheme asks for.
struct CompanionRequest
{
    enum class Kind { importDOI, openApp };
    Kind kind = Kind::openApp;
    // The first "doi" query item of an import URL, percent-decoded, not cleaned.
    QString doi;

    bool operator==(const CompanionRequest &) const = default;
};

// Reads one URL as it was written. The scheme, the host and the query item's name are
// compared exactly, letter case included, on the text itself: QUrl lower-cases the scheme and
// the host, so 'VELTRANE://import' must be told apart before QUrl sees it. Nothing for a URL
// of another scheme or an import URL without a usable "doi" item.
std::optional<CompanionRequest> readCompanionUrl(const QString &text);

// Removes one trailing page-type segment ("/pdf", "/full", "/abstract"…, any letter case) that
// publishers' addresses append to a DOI; "$" also matches before one final line terminator.
QString cleanDOI(const QString &doi);

} // namespace veltrane
