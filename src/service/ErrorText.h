#pragma once

#include <QString>

#include <exception>

namespace veltrane {

// The French text a panel shows for a failure of a service operation.
QString errorDescription(const std::exception_ptr &error);

} // namespace veltrane
