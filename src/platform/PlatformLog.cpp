/*
 * Defines the platform log category, showing only warnings and above by default.
 */
#include "platform/PlatformLog.h"

namespace veltrane {
Q_LOGGING_CATEGORY(lcPlatform, "veltrane.platform", QtWarningMsg)
}
