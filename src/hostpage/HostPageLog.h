/*
 * Declares the logging category shared by the host-page sources.
 */
#pragma once

#include <QLoggingCategory>

namespace veltrane {
Q_DECLARE_LOGGING_CATEGORY(lcHostPage)
}
