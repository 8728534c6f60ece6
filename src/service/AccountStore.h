#pragma once

#include <QString>

#include <optional>

class QSettings;

namespace veltrane {

// The account as the preferences store keeps it: the session token, the display name, the two
// cached counts and the address of the last sign-in attempt. One typed place for the stored keys,
// handed to whoever reads or writes them. A value stored with another type reads as absent (the
// string "12" is not a count), except the address, which reads numbers as text.
class AccountStore
{
public:
    explicit AccountStore(QSettings &settings);

    // The store of the running application, in the user's preferences file.
    static AccountStore &shared();

    std::optional<QString> sessionToken() const;
    // A session is stored: a token that is not empty.
    bool isLoggedIn() const;
    std::optional<QString> userName() const;
    std::optional<qint64> nbReferences() const;
    std::optional<qint64> nbDovadagraphies() const;
    // The address typed at the last sign-in attempt; empty when none was kept.
    QString lastEmail() const;

    void setSessionToken(const std::optional<QString> &token);
    void setUserName(const QString &name);
    // Only the counts given are written; the others keep their stored values.
    void setCounts(std::optional<qint64> nbReferences, std::optional<qint64> nbDovadagraphies);
    void setLastEmail(const QString &email);
    // Token, name and counts go; the last address stays for the next sign-in.
    void clearSession();

private:
    std::optional<QString> storedString(const char *key) const;
    std::optional<qint64> storedInteger(const char *key) const;

    QSettings &m_settings;
};

} // namespace veltrane
