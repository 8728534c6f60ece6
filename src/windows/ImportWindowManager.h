#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QMenuBar;
class QWidget;

namespace veltrane {

class ClosableWindow;

// Owns the single panel window. Each panel is shown in a fresh window that replaces the
// previous one; while a panel is shown the application has a task-bar entry, otherwise it
// lives in the tray only.
class ImportWindowManager : public QObject
{
    Q_OBJECT

public:
    // tray only (accessory) or a panel window with its task-bar entry (regular)
    enum class ActivationPolicy { accessory, regular };
    Q_ENUM(ActivationPolicy)

    using Action = std::function<void()>;

    explicit ImportWindowManager(QObject *parent = nullptr);
    ~ImportWindowManager() override;

    // The instance of the running application; it lives until the process ends.
    static ImportWindowManager &shared();

    // Puts the panel (taking ownership) into a new window and brings it to the front.
    void present(QWidget *panel);
    // Closes the current window if there is one.
    void closeCurrent();
    // The action handed to panels: it holds the manager weakly and closes whatever window is
    // current when it runs.
    Action closeAction();

    // The current window; kept after it has been closed, until the next panel replaces it.
    ClosableWindow *window() const;

    const Action &defaultAction() const { return m_defaultAction; }
    // Registration by a panel's content (see windowDefaultAction); clearing only removes an
    // action that the same owner registered.
    void setDefaultAction(const QObject *owner, Action action);
    void clearDefaultAction(const QObject *owner);

    ActivationPolicy activationPolicy() const { return m_policy; }

    // The application's main menu, built afresh for every panel window.
    void setMainMenuFactory(std::function<QMenuBar *()> factory);

signals:
    void activationPolicyChanged(veltrane::ImportWindowManager::ActivationPolicy policy);

private:
    ClosableWindow *makeWindow();
    void setActivationPolicy(ActivationPolicy policy);

    QPointer<ClosableWindow> m_window;
    Action m_defaultAction;
    const QObject *m_defaultActionOwner = nullptr;
    ActivationPolicy m_policy = ActivationPolicy::accessory;
    std::function<QMenuBar *()> m_mainMenuFactory;
};

} // namespace veltrane
