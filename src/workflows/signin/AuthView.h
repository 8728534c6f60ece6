#pragma once

#include "workflows/signin/AuthModel.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltrane {

class BusyIndicator;
class VeltraService;

// The sign-in panel: the e-mail address (remembered from the last attempt), the password, the
// connect button with its progress state and the error line.
class AuthView : public QWidget
{
    Q_OBJECT

public:
    // `onSuccess` runs after a successful sign-in while the panel is still shown. The service
    // defaults to the shared one.
    explicit AuthView(std::function<void()> onSuccess, VeltraService *service = nullptr,
                      QWidget *parent = nullptr);

    const AuthModel &model() const { return m_model; }

    // The sign-in action. It may outlive the panel: the request then completes unseen and a
    // success still announces the new login state.
    QCoro::Task<> signIn();

    QLineEdit *emailField() const { return m_emailField; }
    QLineEdit *passwordField() const { return m_passwordField; }
    QPushButton *connectButton() const { return m_connectButton; }
    QLabel *errorLabel() const { return m_errorLabel; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildContent();
    void startConnect();
    void focusField(AuthModel::Field field);
    void render();
    void renderFieldStyles();

    std::function<void()> m_onSuccess;
    VeltraService *m_service;
    AuthModel m_model;
    bool m_shownOnce = false;

    QLineEdit *m_emailField = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_errorGap = nullptr;
    QPushButton *m_connectButton = nullptr;
    BusyIndicator *m_busy = nullptr;
};

} // namespace veltrane
