/*
 * Lets a later launch open the auth panel and close it 300 ms later, marking both moments in the
 * start-up trace. This only works when the environment variable is exactly "1".
 */
#include "app/DebugHooks.h"

#include "app/PanelOpener.h"
#include "app/StartupTrace.h"
#include "windows/ImportWindowManager.h"

#include <QTimer>

#include <cstdlib>
#include <cstring>

namespace veltrane {
namespace {

constexpr auto PanelCycle = "--debug-panel-cycle";

bool hooksEnabled()
{
    // Unset, empty or any other value such as "true" leaves the hooks off.
    const char *v = std::getenv("VELTRANE_DEBUG_HOOKS");
    return v && std::strcmp(v, "1") == 0;
}

} // namespace

DebugHooks::DebugHooks(PanelOpener *panels, QObject *parent)
    : QObject(parent), m_panels(panels)
{
}

bool DebugHooks::isHookArgument(const QString &argument)
{
    return argument == QLatin1String(PanelCycle);
}

void DebugHooks::handle(const QStringList &arguments)
{
    if (hooksEnabled() && arguments.contains(QLatin1String(PanelCycle)))
        cyclePanel();
}

void DebugHooks::cyclePanel()
{
    m_panels->showAuth();
    StartupTrace::mark("panel opened");
    // Tied to this object, so the close is dropped if the hooks are destroyed first; it closes
    // whichever import window is current then.
    QTimer::singleShot(300, this, [] {
        ImportWindowManager::shared().closeCurrent();
        StartupTrace::mark("panel closed");
    });
}

} // namespace veltrane
