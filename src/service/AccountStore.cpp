/*
 * Reads and writes the signed-in account's values in a QSettings store with strict types. Getters
 * treat a missing key, or one holding another type, as absent. Setters write and flush at once,
 * and clearSession removes everything except the last sign-in address. shared() wraps the
 * application's preferences store.
 */
#include "service/AccountStore.h"

#include "service/Preferences.h"

#include <QSettings>
#include <QVariant>

namespace veltrane {

AccountStore::AccountStore(QSettings &settings) : m_settings(settings) {}

AccountStore &AccountStore::shared()
{
    // The store is created on first use and kept for the process; it holds only a reference, so
    // the preferences store must live as long.
    static AccountStore store(Preferences::store());
    return store;
}

std::optional<QString> AccountStore::storedString(const char *key) const
{
    const QVariant value = m_settings.value(QLatin1String(key));
    // Only a stored string counts; anything else, a number included, reads as absent.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> AccountStore::storedInteger(const char *key) const
{
    const QVariant value = m_settings.value(QLatin1String(key));
    // Only integer types count: a double such as 12.0 or the text "12" reads as absent.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Long:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<QString> AccountStore::sessionToken() const
{
    return storedString(Preferences::SessionToken);
}

bool AccountStore::isLoggedIn() const
{
    const auto token = sessionToken();
    return token && !token->isEmpty();
}

std::optional<QString> AccountStore::userName() const
{
    return storedString(Preferences::UserName);
}

std::optional<qint64> AccountStore::nbReferences() const
{
    return storedInteger(Preferences::NbReferences);
}

std::optional<qint64> AccountStore::nbDovadagraphies() const
{
    return storedInteger(Preferences::NbDovadagraphies);
}

QString AccountStore::lastEmail() const
{
    const QVariant stored = m_settings.value(QLatin1String(Preferences::LastEmail));
    switch (stored.typeId()) {
    // A number is read as text, the way the preferences store reads one for a string.
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return stored.toString();
    // Any other type, or no value at all, gives an empty address.
    default:
        return {};
    }
}

void AccountStore::setSessionToken(const std::optional<QString> &token)
{
    // Passing no token removes the key rather than storing an empty one.
    if (token)
        m_settings.setValue(QLatin1String(Preferences::SessionToken), *token);
    else
        m_settings.remove(QLatin1String(Preferences::SessionToken));
    // Every setter flushes at once, so the change reaches the file before the call returns.
    m_settings.sync();
}

void AccountStore::setUserName(const QString &name)
{
    m_settings.setValue(QLatin1String(Preferences::UserName), name);
    m_settings.sync();
}

void AccountStore::setCounts(std::optional<qint64> nbReferences,
                             std::optional<qint64> nbDovadagraphies)
{
    // An absent count leaves the stored value as it was; counts are never removed here.
    if (nbReferences)
        m_settings.setValue(QLatin1String(Preferences::NbReferences), *nbReferences);
    if (nbDovadagraphies)
        m_settings.setValue(QLatin1String(Preferences::NbDovadagraphies), *nbDovadagraphies);
    m_settings.sync();
}

void AccountStore::setLastEmail(const QString &email)
{
    m_settings.setValue(QLatin1String(Preferences::LastEmail), email);
    m_settings.sync();
}

void AccountStore::clearSession()
{
    // LastEmail is not in this list, so it survives sign-out.
    for (const char *key : {Preferences::UserName, Preferences::SessionToken,
                            Preferences::NbReferences, Preferences::NbDovadagraphies})
        m_settings.remove(QLatin1String(key));
    m_settings.sync();
}

} // namespace veltrane
