#pragma once

#include <QLoggingCategory>

namespace veltrane {
// Diagnostics of the host go to standard error; standard output carries only reply frames.
Q_DECLARE_LOGGING_CATEGORY(lcExtension)
} // namespace veltrane
