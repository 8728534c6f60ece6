#pragma once

#include <QString>

namespace veltrane {

// Start-up markers for the benchmark, printed on standard error only when
// VELTRANE_STARTUP_TRACE=1: the wall-clock time in milliseconds since the epoch, so that the
// process that launched us can subtract its own launch time.
class StartupTrace
{
public:
    static bool enabled();
    static void mark(const char *what);
};

} // namespace veltrane
