#pragma once

#include <QUrl>

namespace veltrane::Config {

// Origin of the dovadagraphy service: the build constant, or VELTRANE_SERVICE_BASE_URL when set
// (development and tests). No path, no trailing slash.
QUrl production();
// The only origin the client reads; equal to production().
QUrl baseURL();
// Crossref REST API and DOI resolver origins, with VELTRANE_CROSSREF_ORIGIN and
// VELTRANE_DOI_RESOLVER_ORIGIN as run-time overrides.
QUrl crossrefAPIOrigin();
QUrl doiResolverOrigin();

} // namespace veltrane::Config
