#pragma once

#include <QString>

#include <optional>

namespace veltrane {

// The DOI as URL path text that a server decodes back to exactly the DOI, with its "/" left as
// path separators. Escaped are only what a path cannot hold as is: "?" and "#" (they would end
// the path), "%" (so "%41" stays three characters rather than becoming "A"), the space and
// < > " { } | \ ^ `. A "." or ".." segment would be folded away by the URL rules (Qt removes
// dot segments and decodes %2E before it sends), asking for another DOI's record or another
// script of the server; the slash that joins such a segment to its neighbour is sent as %2F.
// No value when the DOI is nothing but a dot segment.
std::optional<QString> doiPath(const QString &doi);

} // namespace veltrane
