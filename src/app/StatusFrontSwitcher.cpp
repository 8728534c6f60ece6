/*
 * Chooses between the tray front and the window front, and swaps them when the tray appears or
 * disappears. start makes the first front and starts a five-second timer whose ticks call check.
 * check rebuilds the front only when tray availability differs from the one in use, hands the new
 * front to the delegate, and deletes the old one later.
 */
#include "app/StatusFrontSwitcher.h"

#include "app/AppDelegate.h"
#include "app/AppLog.h"
#include "app/FallbackMenuWindow.h"
#include "app/TrayStatusFront.h"

#include <QSystemTrayIcon>

#include <chrono>

namespace veltrane {

namespace {
// Qt tells nobody when a tray appears or goes; a look every few seconds is cheap.
constexpr std::chrono::seconds watchInterval(5);
} // namespace

StatusFrontSwitcher::Desktop StatusFrontSwitcher::systemDesktop()
{
    return {[] { return QSystemTrayIcon::isSystemTrayAvailable(); },
            [](QObject *parent) -> StatusFront * { return new TrayStatusFront(parent); },
            [](QObject *parent) -> StatusFront * { return new FallbackStatusFront(parent); }};
}

StatusFrontSwitcher::StatusFrontSwitcher(AppDelegate &delegate, Desktop desktop, QObject *parent)
    : QObject(parent), m_delegate(delegate), m_desktop(std::move(desktop))
{
    m_watch.setInterval(watchInterval);
    connect(&m_watch, &QTimer::timeout, this, &StatusFrontSwitcher::check);
}

StatusFront *StatusFrontSwitcher::make(bool tray)
{
    m_usesTray = tray;
    if (!tray)
        qCInfo(lcApp) << "no system tray; the status menu gets a window of its own";
    return tray ? m_desktop.makeTrayFront(&m_delegate) : m_desktop.makeWindowFront(&m_delegate);
}

StatusFront *StatusFrontSwitcher::start()
{
    m_current = make(m_desktop.trayAvailable());
    m_watch.start();
    return m_current;
}

void StatusFrontSwitcher::check()
{
    const bool tray = m_desktop.trayAvailable();
    // m_current is a guarded pointer, so a front destroyed elsewhere reads as null and is rebuilt
    // even if the tray did not change.
    if (m_current && tray == m_usesTray)
        return;
    StatusFront *old = m_current;
    m_current = make(tray);
    m_delegate.setStatusFront(m_current);
    if (old)
        old->deleteLater();
}

} // namespace veltrane
