/*
 * Defines the windows log category; by default only warnings and more severe messages are shown.
 */
#include "windows/WindowsLog.h"

Q_LOGGING_CATEGORY(lcWindows, "veltrane.windows", QtWarningMsg)
