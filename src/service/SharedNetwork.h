#pragma once

class QNetworkAccessManager;

namespace veltrane {

// The process-wide manager for Crossref, the DOI resolver, the update manifest and the
// installer (main thread only). The service's own scripts use a private cookie-less manager.
QNetworkAccessManager &sharedNetworkAccessManager();

} // namespace veltrane
