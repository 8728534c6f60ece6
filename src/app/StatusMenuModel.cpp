/*
 * Builds the status menu's entries once in a fixed order and rewrites only the login-dependent
 * ones on each refresh. Entries are found by role with a linear search, so each role other than
 * Separator appears once; the static title helpers can also be used on their own.
 */
#include "app/StatusMenuModel.h"
#include "platform/AppIdentity.h"

namespace veltrane {
namespace {

using Role = MenuEntry::Role;

MenuEntry separator()
{
    return MenuEntry{};
}

MenuEntry item(Role role, QString title, bool enabled = true, bool hidden = false)
{
    MenuEntry e;
    e.role = role;
    e.title = std::move(title);
    e.enabled = enabled;
    e.hidden = hidden;
    return e;
}

// Singular for 0 and 1, plural from 2: counted(1, …) gives "1 référence", counted(2, …) gives "2
// références".
QString counted(qint64 n, const QString &singular, const QString &plural)
{
    return QString::number(n) + QLatin1Char(' ') + (n >= 2 ? plural : singular);
}

} // namespace

StatusMenuModel::StatusMenuModel(const std::optional<QString> &version)
{
    // Hidden until refresh knows both counts while signed in.
    MenuEntry counts = item(Role::Counts, {}, true, true);
    counts.toolTip = QStringLiteral("Cliquer pour actualiser");
    MenuEntry quit = item(Role::Quit, QStringLiteral("Quitter"));
    quit.keySequence = QStringLiteral("Ctrl+Q");

    // Thirteen entries, four of them separators; this order is the list entries() returns.
    m_entries = {
        item(Role::Status, {}, false),
        counts,
        separator(),
        // The DOI of a link received while signed out, offered once signed in (see refresh).
        item(Role::Pending, {}, true, true),
        item(Role::FileImport, QStringLiteral("Enregistrer une référence par son fichier")),
        item(Role::DOIImport, QStringLiteral("Enregistrer une référence par son DOI")),
        separator(),
        item(Role::Auth, {}),
        separator(),
        item(Role::Contact, QStringLiteral("Contact")),
        separator(),
        item(Role::Version, AppIdentity::nameWithVersion(version), false),
        quit,
    };
}

StatusIcon StatusMenuModel::iconFor(bool signedIn)
{
    return signedIn ? StatusIcon{QStringLiteral("books.vertical.fill"),
                                 AppIdentity::name() + QStringLiteral(" — connecté")}
                    : StatusIcon{QStringLiteral("books.vertical"),
                                 AppIdentity::name() + QStringLiteral(" — non connecté")};
}

QString StatusMenuModel::statusTitle(const LoginSnapshot &login)
{
    if (!login.loggedIn)
        return QStringLiteral("○ Non connecté");
    // A stored name counts even when it is empty.
    if (login.userName)
        return QStringLiteral("● Connecté en tant que ") + *login.userName;
    return QStringLiteral("● Connecté");
}

// countsTitle(3, 1) gives "3 références — 1 dovadagraphie".
QString StatusMenuModel::countsTitle(qint64 references, qint64 dovadagraphies)
{
    return counted(references, QStringLiteral("référence"), QStringLiteral("références")) +
           QStringLiteral(" — ") +
           counted(dovadagraphies, QStringLiteral("dovadagraphie"),
                   QStringLiteral("dovadagraphies"));
}

void StatusMenuModel::refresh(const LoginSnapshot &login, const std::optional<QString> &pendingDOI)
{
    const bool in = login.loggedIn;
    // Icon and tooltip follow only the signed-in flag.
    m_icon = iconFor(in);

    mutableEntry(Role::Status).title = statusTitle(login);

    MenuEntry &counts = mutableEntry(Role::Counts);
    // Both counts must be known; with either missing the line hides and keeps its previous title.
    if (in && login.nbReferences && login.nbDovadagraphies) {
        counts.title = countsTitle(*login.nbReferences, *login.nbDovadagraphies);
        counts.hidden = false;
    } else {
        counts.hidden = true;
    }

    MenuEntry &pending = mutableEntry(Role::Pending);
    // When hidden, the pending line keeps its last title; it is rewritten only when shown.
    pending.hidden = !(in && pendingDOI);
    if (in && pendingDOI)
        pending.title = QStringLiteral("⬇ Enregistrer DOI ") + *pendingDOI;

    // Imports are greyed out rather than hidden while signed out.
    mutableEntry(Role::FileImport).enabled = in;
    mutableEntry(Role::DOIImport).enabled = in;
    mutableEntry(Role::Auth).title =
        in ? QStringLiteral("Se déconnecter") : QStringLiteral("Se connecter…");
}

// Returns the first entry with this role, so a Separator lookup yields the first separator; a role
// absent from the list reaches Q_UNREACHABLE.
const MenuEntry &StatusMenuModel::entry(MenuEntry::Role role) const
{
    for (const MenuEntry &e : m_entries)
        if (e.role == role)
            return e;
    Q_UNREACHABLE();
}

MenuEntry &StatusMenuModel::mutableEntry(MenuEntry::Role role)
{
    for (MenuEntry &e : m_entries)
        if (e.role == role)
            return e;
    Q_UNREACHABLE();
}

} // namespace veltrane
