#include "StandinLog.h"

namespace veltrane {
Q_LOGGING_CATEGORY(lcStandin, "veltrane.standin", QtWarningMsg)
}
