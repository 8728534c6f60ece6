#include "windows/ClosableWindow.h"

#include "windows/ImportWindowManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QVBoxLayout>

namespace veltrane {

ClosableWindow::ClosableWindow(ImportWindowManager *manager) : m_manager(manager)
{
    // Closing a panel never ends the application, which lives on in the tray.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Return must reach the window before the focused field does, as a key equivalent would;
    // the application filter sees the key press first, at its first recipient.
    qApp->installEventFilter(this);
}

ClosableWindow::~ClosableWindow()
{
    qApp->removeEventFilter(this);
}

void ClosableWindow::setContent(QWidget *panel)
{
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = panel;
    if (panel)
        m_layout->addWidget(panel);
}

void ClosableWindow::setMenuBar(QMenuBar *menuBar)
{
    m_layout->setMenuBar(menuBar);
}

void ClosableWindow::cancelOperation()
{
    close();
}

bool ClosableWindow::isDefaultActionKey(int key, Qt::KeyboardModifiers modifiers)
{
    constexpr Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return key == Qt::Key_Return && !(modifiers & held);
}

bool ClosableWindow::performKeyEquivalent(const QKeyEvent &event)
{
    if (!isDefaultActionKey(event.key(), event.modifiers()) || !m_manager)
        return false;
    // A copy: the action may replace the panel, which clears the registration.
    const std::function<void()> action = m_manager->defaultAction();
    if (!action)
        return false;
    action();
    return true;
}

void ClosableWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelOperation();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClosableWindow::closeEvent(QCloseEvent *event)
{
    // close() on a window already closed sends another close event; observers hear of the
    // closing only once per showing.
    if (isVisible())
        emit closing();
    event->accept();
}

bool ClosableWindow::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        fitContent();
    return handled;
}

void ClosableWindow::fitContent()
{
    const int needed = m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width())
                                                     : m_layout->totalMinimumSize().height();
    if (needed > height())
        resize(width(), needed);
}

bool ClosableWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget->window() != this)
        return false;
    // A key press travels from the focused widget up to the window; only its first
    // delivery counts, so that a field that let Return through does not run the action twice.
    QWidget *firstRecipient = focusWidget() ? focusWidget() : this;
    if (widget != firstRecipient)
        return false;
    return performKeyEquivalent(*static_cast<QKeyEvent *>(event));
}

} // namespace veltrane
