/*
 * Defines the extension category, emitting warnings and above by default.
 */
#include "extension/ExtensionLogging.h"

namespace veltrane {
Q_LOGGING_CATEGORY(lcExtension, "veltrane.extension", QtWarningMsg)
} // namespace veltrane
