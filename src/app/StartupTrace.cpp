/*
 * Writes timestamped start-up markers to standard error, only when the environment turns tracing
 * on.
 */
#include "app/StartupTrace.h"

#include <QDateTime>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veltrane {

bool StartupTrace::enabled()
{
    // Decided once per process; only the exact value "1" enables it.
    static const bool on = [] {
        const char *v = std::getenv("VELTRANE_STARTUP_TRACE");
        return v && std::strcmp(v, "1") == 0;
    }();
    return on;
}

void StartupTrace::mark(const char *what)
{
    if (!enabled())
        return;
    std::fprintf(stderr, "veltrane-trace %lld %s\n",
                 static_cast<long long>(QDateTime::currentMSecsSinceEpoch()), what);
    std::fflush(stderr);
}

} // namespace veltrane
