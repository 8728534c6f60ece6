/*
 * Defines the host page's logging category; its debug and info messages are off by default.
 */
#include "hostpage/HostPageLog.h"

namespace veltrane {
Q_LOGGING_CATEGORY(lcHostPage, "veltrane.hostpage", QtWarningMsg)
}
