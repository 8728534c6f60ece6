#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace veltrane {

class AppDelegate;
class StatusFront;

// Keeps the status menu on screen whatever the desktop does: in the tray while there is one, in
// a window of its own while there is none. A tray that goes away (a panel restarted) hands the
// menu to the window, and a tray that comes (back) takes it again.
class StatusFrontSwitcher : public QObject
{
    Q_OBJECT
public:
    struct Desktop
    {
        std::function<bool()> trayAvailable;
        std::function<StatusFront *(QObject *parent)> makeTrayFront;
        std::function<StatusFront *(QObject *parent)> makeWindowFront;
    };
    // The real desktop: Qt's tray, and the window where there is none.
    static Desktop systemDesktop();

    StatusFrontSwitcher(AppDelegate &delegate, Desktop desktop, QObject *parent = nullptr);

    // The front for the desktop as it is now; the delegate is not told (it takes the front
    // at start-up). Watching starts here.
    StatusFront *start();
    // Looks at the desktop once and moves the menu when the tray came or went.
    void check();

    StatusFront *current() const { return m_current; }
    bool usesTray() const { return m_usesTray; }

private:
    StatusFront *make(bool tray);

    AppDelegate &m_delegate;
    Desktop m_desktop;
    QPointer<StatusFront> m_current;
    bool m_usesTray = false;
    QTimer m_watch;
};

} // namespace veltrane
