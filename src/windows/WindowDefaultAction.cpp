/*
 * Ties a panel's Return action to whether its content is shown. A registration object, parented to
 * the content, filters the content's Show and Hide events and sets or clears the action with the
 * manager of the ClosableWindow that holds the content. Because it is a child of the content, it
 * is destroyed with it and clears its registration then.
 */
#include "windows/WindowDefaultAction.h"

#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace veltrane {

namespace {

class DefaultActionRegistration : public QObject
{
public:
    DefaultActionRegistration(QWidget *content, std::function<void()> action)
        : QObject(content), m_content(content), m_action(std::move(action))
    {
        content->installEventFilter(this);
        if (content->isVisible())
            registerAction();
    }

    ~DefaultActionRegistration() override { unregisterAction(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_content) {
            if (event->type() == QEvent::Show)
                registerAction();
            else if (event->type() == QEvent::Hide)
                unregisterAction();
        }
        return false;
    }

private:
    void registerAction()
    {
        auto *window = qobject_cast<ClosableWindow *>(m_content->window());
        // The manager is looked up on each show because the content may have moved to another
        // window. A top-level window that is not a ClosableWindow registers nothing.
        m_manager = window ? window->manager() : nullptr;
        if (m_manager)
            m_manager->setDefaultAction(this, m_action);
    }

    void unregisterAction()
    {
        // Clearing with this object as owner leaves alone any action that a later registration has
        // set.
        if (m_manager)
            m_manager->clearDefaultAction(this);
        m_manager = nullptr;
    }

    QWidget *m_content;
    std::function<void()> m_action;
    QPointer<ImportWindowManager> m_manager;
};

} // namespace

void windowDefaultAction(QWidget *content, std::function<void()> action)
{
    new DefaultActionRegistration(content, std::move(action));
}

} // namespace veltrane
