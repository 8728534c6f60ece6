/*
 * Builds the panel windows' menu bar: a quit action and edit actions that forward undo, redo, cut,
 * copy, paste and select-all to whichever widget has the keyboard focus. The edit slots are
 * invoked by name, so any focused widget that has them responds.
 */
#include "app/MainMenu.h"
#include "platform/AppIdentity.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace veltrane {
namespace {

// QLineEdit, QTextEdit and QPlainTextEdit all have these slots.
void sendToFocusedField(const char *slot)
{
    // With no focused widget the command does nothing; invokeMethod looks the slot up by name at
    // call time.
    if (QWidget *focus = QApplication::focusWidget())
        QMetaObject::invokeMethod(focus, slot);
}

void addEdit(QMenu *menu, const QString &title, QKeySequence keys, const char *slot)
{
    // The lambda keeps only the slot-name pointer, which is valid for good because every caller
    // passes a string literal.
    QAction *action = menu->addAction(title, [slot] { sendToFocusedField(slot); });
    action->setShortcut(std::move(keys));
    // Text fields handle these keys themselves; the menu entries serve mouse users.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
}

} // namespace

QMenuBar *MainMenu::build(QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("veltraneMainMenu"));

    QMenu *app = bar->addMenu(AppIdentity::name());
    QAction *quit = app->addAction(QStringLiteral("Quitter ") + AppIdentity::name(), qApp,
                                   &QCoreApplication::quit);
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    // QuitRole lets platforms with an application menu move the action to their standard quit
    // place.
    quit->setMenuRole(QAction::QuitRole);

    QMenu *edit = bar->addMenu(QStringLiteral("Édition"));
    addEdit(edit, QStringLiteral("Annuler"), QKeySequence(QStringLiteral("Ctrl+Z")), "undo");
    addEdit(edit, QStringLiteral("Rétablir"), QKeySequence(QStringLiteral("Ctrl+Shift+Z")), "redo");
    edit->addSeparator();
    addEdit(edit, QStringLiteral("Couper"), QKeySequence(QStringLiteral("Ctrl+X")), "cut");
    addEdit(edit, QStringLiteral("Copier"), QKeySequence(QStringLiteral("Ctrl+C")), "copy");
    addEdit(edit, QStringLiteral("Coller"), QKeySequence(QStringLiteral("Ctrl+V")), "paste");
    edit->addSeparator();
    addEdit(edit, QStringLiteral("Tout sélectionner"), QKeySequence(QStringLiteral("Ctrl+A")),
            "selectAll");
    // With no parent, as when the window manager's factory calls build(), the caller owns the
    // returned bar.
    return bar;
}

} // namespace veltrane
