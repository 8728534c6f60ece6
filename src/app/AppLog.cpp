/*
 * Defines the app's logging category; debug and info messages stay off by default.
 */
#include "app/AppLog.h"

namespace veltrane {
Q_LOGGING_CATEGORY(lcApp, "veltrane.app", QtWarningMsg)
}
