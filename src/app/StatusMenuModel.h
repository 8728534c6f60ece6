#pragma once

#include "app/LoginSnapshot.h"

#include <QList>
#include <QString>

#include <optional>

namespace veltrane {

// One line of the status menu, free of any toolkit so that the tray menu and the window
// used where there is no tray render the same thing.
struct MenuEntry
{
    enum class Role {
        Status,
        Counts,
        Separator,
        Pending,
        FileImport,
        DOIImport,
        Auth,
        Contact,
        Version,
        Quit
    };

    Role role = Role::Separator;
    QString title;
    bool enabled = true;
    bool hidden = false;
    QString toolTip;
    QString iconName;
    // Portable text of the shortcut ("Ctrl+Q"); Ctrl becomes Command on macOS.
    QString keySequence;

    bool isSeparator() const { return role == Role::Separator; }
    bool operator==(const MenuEntry &) const = default;
};

// The icon of the status item and its tooltip, which is also the icon's spoken description.
struct StatusIcon
{
    QString iconName;
    QString toolTip;
    bool operator==(const StatusIcon &) const = default;
};

// The thirteen entries of the status menu and the status icon. `refresh` keeps them in step
// with the login state; entries it does not own keep what they were given at creation.
class StatusMenuModel
{
public:
    explicit StatusMenuModel(const std::optional<QString> &version);

    // The pending line offers `pendingDOI` while signed in.
    void refresh(const LoginSnapshot &login, const std::optional<QString> &pendingDOI = {});

    const QList<MenuEntry> &entries() const { return m_entries; }
    const MenuEntry &entry(MenuEntry::Role role) const;
    const StatusIcon &icon() const { return m_icon; }

    // The status item's icon and tooltip while signed in or out.
    static StatusIcon iconFor(bool signedIn);
    static QString statusTitle(const LoginSnapshot &login);
    static QString countsTitle(qint64 references, qint64 dovadagraphies);

private:
    MenuEntry &mutableEntry(MenuEntry::Role role);

    QList<MenuEntry> m_entries;
    StatusIcon m_icon;
};

} // namespace veltrane
