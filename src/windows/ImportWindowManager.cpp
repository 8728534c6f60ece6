#include "windows/ImportWindowManager.h"

#include "windows/ClosableWindow.h"
#include "windows/WindowsLog.h"

#include "platform/AppIdentity.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <chrono>

namespace veltrane {

namespace {

constexpr QSize panelWindowSize(400, 340);
constexpr std::chrono::milliseconds focusDelay(150);

} // namespace

ImportWindowManager::ImportWindowManager(QObject *parent) : QObject(parent) {}

ImportWindowManager::~ImportWindowManager()
{
    delete m_window.data();
}

ImportWindowManager &ImportWindowManager::shared()
{
    // Never destroyed: panels may still hold its close action while the process ends.
    static auto *instance = new ImportWindowManager;
    return *instance;
}

ClosableWindow *ImportWindowManager::makeWindow()
{
    auto *window = new ClosableWindow(this);
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    window->setWindowTitle(AppIdentity::nameWithVersion());
    window->resize(panelWindowSize);
    if (m_mainMenuFactory)
        window->setMenuBar(m_mainMenuFactory());
    return window;
}

void ImportWindowManager::present(QWidget *panel)
{
    ClosableWindow *window = makeWindow();
    window->setContent(panel);

    // The panels set their own widths; the window grows to what its content asks for.
    window->resize(window->sizeHint().expandedTo(panelWindowSize));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }

    // Callers close the previous window first; it is deleted later because the call may
    // come from inside that window's own panel.
    if (ClosableWindow *previous = m_window.data()) {
        if (previous->isVisible())
            previous->close();
        previous->deleteLater();
    }
    m_window = window;

    connect(window, &ClosableWindow::closing, this,
            [this] { setActivationPolicy(ActivationPolicy::accessory); });

    setActivationPolicy(ActivationPolicy::regular);
    window->show();
    window->raise();
    window->activateWindow();

    // Window managers may refuse activation while the window is still being mapped; asking
    // again a moment later puts the keyboard in the panel and tells assistive technologies.
    QPointer<ClosableWindow> weak(window);
    QTimer::singleShot(focusDelay, window, [weak] {
        if (!weak || !weak->isVisible())
            return;
        weak->raise();
        weak->activateWindow();
        QAccessibleEvent shown(weak.data(), QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
        if (QWidget *focused = weak->focusWidget()) {
            QAccessibleEvent focus(focused, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    });
}

void ImportWindowManager::closeCurrent()
{
    if (m_window)
        m_window->close();
}

ImportWindowManager::Action ImportWindowManager::closeAction()
{
    return [weak = QPointer<ImportWindowManager>(this)] {
        if (weak)
            weak->closeCurrent();
    };
}

ClosableWindow *ImportWindowManager::window() const
{
    return m_window.data();
}

void ImportWindowManager::setDefaultAction(const QObject *owner, Action action)
{
    m_defaultActionOwner = owner;
    m_defaultAction = std::move(action);
}

void ImportWindowManager::clearDefaultAction(const QObject *owner)
{
    if (owner != m_defaultActionOwner)
        return;
    m_defaultActionOwner = nullptr;
    m_defaultAction = nullptr;
}

void ImportWindowManager::setMainMenuFactory(std::function<QMenuBar *()> factory)
{
    m_mainMenuFactory = std::move(factory);
}

void ImportWindowManager::setActivationPolicy(ActivationPolicy policy)
{
    if (m_policy == policy)
        return;
    m_policy = policy;
    qCDebug(lcWindows) << "activation policy" << policy;
    emit activationPolicyChanged(policy);
}

} // namespace veltrane
