/*
 * Declares the updates logging category, showing only warnings and above by default.
 */
#include "updates/UpdatesLog.h"

namespace veltrane {
Q_LOGGING_CATEGORY(lcUpdates, "veltrane.updates", QtWarningMsg)
}
