#pragma once

#include <QString>

#include <optional>

namespace veltrane {

class AccountStore;

// The state of the sign-in panel and its rules, apart from any widget: what the fields hold,
// whether a request runs, the error line, where the focus goes and what is spoken.
class AuthModel
{
public:
    enum class Field { email, password };

    // Without an account store nothing is remembered.
    explicit AuthModel(QString email = {}, AccountStore *account = nullptr);
    // A model whose address is the one remembered from the last sign-in attempt, and which
    // remembers the address of each new attempt.
    static AuthModel remembered(AccountStore &account);

    const QString &email() const { return m_email; }
    void setEmail(const QString &email) { m_email = email; }
    const QString &password() const { return m_password; }
    void setPassword(const QString &password) { m_password = password; }
    bool loading() const { return m_loading; }
    const QString &error() const { return m_error; }
    std::optional<Field> focus() const { return m_focus; }
    void setFocus(std::optional<Field> field) { m_focus = field; }

    // Fields count as filled as typed: spaces alone fill a field.
    bool canConnect() const;
    // Where the focus goes when the panel appears: the password when an address is known.
    Field initialFocus() const;

    // Starts a sign-in: false (and nothing changed) when a field is empty; otherwise the
    // address is remembered, the error cleared and the model is loading.
    bool begin();
    void finishSuccess();
    void finishFailure(const QString &description);

    // Spoken texts and visible titles.
    bool showsError() const { return !m_error.isEmpty(); }
    QString errorSpokenText() const;
    QString buttonTitle() const;
    QString buttonSpokenName() const;
    static QString buttonHint();

private:
    AccountStore *m_account = nullptr;
    QString m_email;
    QString m_password;
    bool m_loading = false;
    QString m_error;
    std::optional<Field> m_focus;
};

} // namespace veltrane
