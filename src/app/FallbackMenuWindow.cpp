#include "app/FallbackMenuWindow.h"
#include "platform/AppIdentity.h"

#include "app/StatusIcons.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltrane {

FallbackMenuWindow::FallbackMenuWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(AppIdentity::name());
    setObjectName(QStringLiteral("fallbackMenuWindow"));
    setStyleSheet(QStringLiteral(
        "#fallbackMenuWindow { background: #ffffff; }"
        "QLabel#noTray { color: #4b5563; font-size: 9pt; padding: 6px 8px;"
        "  background: #f3f4f6; border-radius: 6px; }"
        "QLabel#statusLine { font-weight: 600; color: #111827; padding: 6px 4px; }"
        "QLabel#versionLine { color: #4b5563; padding: 6px 4px; }"
        "QPushButton { text-align: left; padding: 6px 6px; border: 1px solid transparent;"
        "  border-radius: 6px; color: #111827; background: transparent; }"
        "QPushButton:hover { background: #e0e7ff; }"
        "QPushButton:focus { border-color: #4338ca; }"
        "QPushButton:disabled { color: #9ca3af; }"
        "QPushButton#countsLine { color: #4b5563; }"
        "QFrame#separator { color: #e5e7eb; }"));
}

QString FallbackMenuWindow::noTrayText()
{
    return QStringLiteral(
        "Aucune zone de notification trouvée : le menu reste dans cette fenêtre.");
}

void FallbackMenuWindow::build(const StatusMenuModel &model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(2);

    auto *header = new QHBoxLayout;
    m_icon = new QLabel(this);
    m_icon->setFixedSize(28, 28);
    header->addWidget(m_icon);
    m_note = new QLabel(noTrayText(), this);
    m_note->setObjectName(QStringLiteral("noTray"));
    m_note->setWordWrap(true);
    header->addWidget(m_note, 1);
    column->addLayout(header);
    column->addSpacing(6);

    using Role = MenuEntry::Role;
    for (const MenuEntry &e : model.entries()) {
        QWidget *row = nullptr;
        if (e.isSeparator()) {
            auto *line = new QFrame(this);
            line->setObjectName(QStringLiteral("separator"));
            line->setFrameShape(QFrame::HLine);
            row = line;
        } else if (e.role == Role::Status || e.role == Role::Version) {
            auto *label = new QLabel(this);
            label->setObjectName(e.role == Role::Status ? QStringLiteral("statusLine")
                                                        : QStringLiteral("versionLine"));
            row = label;
        } else {
            auto *button = new QPushButton(this);
            // Return must never sign the user out because a button happened to be focused.
            button->setAutoDefault(false);
            if (e.role == Role::Counts)
                button->setObjectName(QStringLiteral("countsLine"));
            const Role role = e.role;
            connect(button, &QPushButton::clicked, this, [this, role] { emit chosen(role); });
            row = button;
        }
        column->addWidget(row);
        m_rows.append(row);
    }
    setMinimumWidth(340);
}

void FallbackMenuWindow::render(const StatusMenuModel &model)
{
    if (m_rows.isEmpty())
        build(model);
    const QList<MenuEntry> &entries = model.entries();
    for (qsizetype i = 0; i < entries.size() && i < m_rows.size(); ++i) {
        const MenuEntry &e = entries[i];
        QWidget *row = m_rows[i];
        row->setVisible(!e.hidden);
        if (e.isSeparator())
            continue;
        row->setEnabled(e.enabled || qobject_cast<QLabel *>(row));
        row->setToolTip(e.toolTip);
        row->setAccessibleName(e.title);
        if (auto *label = qobject_cast<QLabel *>(row))
            label->setText(e.title);
        if (auto *button = qobject_cast<QPushButton *>(row)) {
            button->setText(e.title);
            if (!e.keySequence.isEmpty())
                button->setShortcut(QKeySequence(e.keySequence));
        }
    }
    if (m_iconName != model.icon().iconName) {
        m_iconName = model.icon().iconName;
        m_icon->setPixmap(statusIcon(m_iconName).pixmap(QSize(28, 28), devicePixelRatioF()));
        setWindowIcon(statusIcon(m_iconName));
    }
    m_icon->setToolTip(model.icon().toolTip);
    m_icon->setAccessibleName(model.icon().toolTip);
    keepFocusOffSignOut(model);
    fitContent();
}

// Signing in from the panel turns "Se connecter…", which had the focus, into "Se déconnecter":
// a Space meant for something else would then sign the user out. The focus moves to the first
// enabled line that changes nothing by itself.
void FallbackMenuWindow::keepFocusOffSignOut(const StatusMenuModel &model)
{
    using Role = MenuEntry::Role;
    const QList<MenuEntry> &entries = model.entries();
    const qsizetype authIndex = std::distance(
        entries.begin(), std::find_if(entries.begin(), entries.end(),
                                      [](const MenuEntry &e) { return e.role == Role::Auth; }));
    QWidget *auth = m_rows.value(authIndex);
    if (!auth || !auth->hasFocus())
        return;
    for (qsizetype i = 0; i < entries.size() && i < m_rows.size(); ++i) {
        const MenuEntry &e = entries[i];
        const bool safe = e.role == Role::DOIImport || e.role == Role::FileImport ||
                          e.role == Role::Contact || e.role == Role::Counts;
        QWidget *row = m_rows[i];
        if (safe && row->isVisibleTo(this) && row->isEnabled()) {
            row->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    auth->clearFocus();
}

// Lines appear, disappear and change length with the login state; the note wraps to the new
// width. The window takes the height its content now asks for, never less than the user gave.
void FallbackMenuWindow::fitContent()
{
    if (QLayout *column = layout()) {
        column->invalidate();
        column->activate();
    }
    const int needed = heightForWidth(width()) > 0 ? heightForWidth(width())
                                                   : sizeHint().height();
    if (height() < needed || !isVisible())
        resize(width(), std::max(needed, minimumSizeHint().height()));
}

bool FallbackMenuWindow::event(QEvent *event)
{
    // Coming back to the window is this desktop's way of opening the status menu. Its first
    // activation, when it appears at launch, is not the user's doing and does not count.
    if (event->type() == QEvent::WindowDeactivate)
        m_leftOnce = true;
    else if (event->type() == QEvent::WindowActivate && m_leftOnce)
        emit aboutToOpen();
    return QWidget::event(event);
}

void FallbackMenuWindow::closeEvent(QCloseEvent *event)
{
    // Closing from the title bar would leave the application running with nothing on screen;
    // it goes to the task bar instead, and "Quitter" ends it.
    if (event->spontaneous()) {
        event->ignore();
        showMinimized();
        return;
    }
    QWidget::closeEvent(event);
}

FallbackStatusFront::FallbackStatusFront(QObject *parent)
    : StatusFront(parent), m_window(new FallbackMenuWindow)
{
    connect(m_window, &FallbackMenuWindow::aboutToOpen, this, &StatusFront::aboutToOpen);
    connect(m_window, &FallbackMenuWindow::chosen, this, &StatusFront::chosen);
}

FallbackStatusFront::~FallbackStatusFront()
{
    delete m_window;
}

void FallbackStatusFront::presentRunning()
{
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void FallbackStatusFront::render(const StatusMenuModel &model)
{
    m_window->render(model);
    if (!m_window->isVisible())
        m_window->show();
}

} // namespace veltrane
