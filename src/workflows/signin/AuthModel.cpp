/*
 * Implements AuthModel's rules over its plain fields. begin, finishSuccess and finishFailure move
 * the model into and out of loading, and the query methods derive the button's state, titles,
 * spoken texts and the first focus from the fields. Only begin writes to the account store,
 * recording the address of each accepted attempt.
 */
#include "workflows/signin/AuthModel.h"

#include "platform/AppIdentity.h"
#include "service/AccountStore.h"

namespace veltrane {

AuthModel::AuthModel(QString email, AccountStore *account)
    : m_account(account), m_email(std::move(email))
{
}

AuthModel AuthModel::remembered(AccountStore &account)
{
    // With no address remembered yet, lastEmail gives an empty one, so initialFocus picks the
    // email field.
    return AuthModel(account.lastEmail(), &account);
}

bool AuthModel::canConnect() const
{
    return !m_loading && !m_email.isEmpty() && !m_password.isEmpty();
}

AuthModel::Field AuthModel::initialFocus() const
{
    // With "a@b" remembered the focus starts in the password field; with an empty address it
    // starts in the email field.
    return m_email.isEmpty() ? Field::email : Field::password;
}

bool AuthModel::begin()
{
    // A request already running does not stop another one: Return in the password field
    // signs in again with what the fields now hold.
    if (m_email.isEmpty() || m_password.isEmpty())
        return false;
    if (m_account)
        m_account->setLastEmail(m_email);
    m_loading = true;
    m_error.clear();
    return true;
}

void AuthModel::finishSuccess()
{
    m_loading = false;
}

void AuthModel::finishFailure(const QString &description)
{
    m_error = description;
    m_loading = false;
}

QString AuthModel::errorSpokenText() const
{
    return QStringLiteral("Erreur : ") + m_error;
}

QString AuthModel::buttonTitle() const
{
    // While loading the title is empty, so the button shows only its busy indicator.
    return m_loading ? QString() : QStringLiteral("Se connecter");
}

QString AuthModel::buttonSpokenName() const
{
    return m_loading ? QStringLiteral("Connexion en cours") : QStringLiteral("Se connecter");
}

QString AuthModel::buttonHint()
{
    return QStringLiteral("Lance la connexion à votre compte ") + AppIdentity::name();
}

} // namespace veltrane
