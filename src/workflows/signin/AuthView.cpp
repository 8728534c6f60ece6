/*
 * Builds the sign-in panel's widgets around an AuthModel and keeps them in step with it. Each text
 * edit writes into the model and calls render, which derives the button's enabled state, title and
 * spinner and the error line from the model; focus changes reach the model through an event filter
 * and only restyle the fields. Return in the password field, the button and Ctrl+Return lead to
 * startConnect, which launches the signIn coroutine. signIn calls begin on the model, awaits the
 * service's login and afterwards touches the panel only through a QPointer.
 */
#include "workflows/signin/AuthView.h"
#include "platform/AppIdentity.h"

#include "service/ErrorText.h"
#include "service/LoginStateNotifier.h"
#include "service/VeltraService.h"
#include "windows/BusyIndicator.h"
#include "windows/HeadingLabel.h"
#include "windows/Theme.h"
#include "windows/VeltraLogoView.h"
#include "windows/VeltraTextFieldStyle.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

namespace veltrane {

namespace {

constexpr int logoSize = 64;

// The buddy ties the label to its field, so the label's shortcut and accessibility point at that
// field.
QLabel *fieldLabel(const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text);
    label->setFont(Theme::Font::fieldLabel());
    label->setBuddy(buddy);
    return label;
}

} // namespace

// m_service is declared before m_model, so it is already set when m_model reads its account store;
// swapping the two members would dereference an unset pointer.
AuthView::AuthView(std::function<void()> onSuccess, VeltraService *service, QWidget *parent)
    : QWidget(parent), m_onSuccess(std::move(onSuccess)), m_service(service ? service : &VeltraService::shared()),
      m_model(AuthModel::remembered(m_service->account()))
{
    buildContent();
    // Renders once before any edit: with a remembered address and an empty password the button
    // starts disabled.
    render();
}

void AuthView::buildContent()
{
    Theme::applyPanelLook(this);
    // The column width plus a margin on each side, so the fields never get narrower than the
    // column.
    setMinimumWidth(Theme::Spacing::panelColumn + 2 * Theme::Spacing::panelMargin);

    auto *logo = new VeltraLogoView(logoSize);

    auto *title = new HeadingLabel(QStringLiteral("Connexion à ") + AppIdentity::name());
    title->setFont(Theme::Font::panelTitle());
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);

    // The remembered address is set before the textChanged connections below, so this first text
    // does not reach the model a second time.
    m_emailField = new QLineEdit(m_model.email());
    m_emailField->setPlaceholderText(QStringLiteral("prenom.nom@exemple.fr"));
    m_emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase |
                                      Qt::ImhNoPredictiveText);
    m_emailField->setAccessibleName(QStringLiteral("Adresse e-mail"));

    m_passwordField = new QLineEdit;
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->setPlaceholderText(QStringLiteral("Mot de passe"));
    m_passwordField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                         Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_passwordField->setAccessibleName(QStringLiteral("Mot de passe"));

    m_errorLabel = new QLabel;
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(Theme::Font::caption());
    // The first arg fills %1 and %2 with the two colour names, the second fills %3 with the corner
    // radius.
    m_errorLabel->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2;"
                       " border-radius: %3px; padding: 8px 12px; }")
            .arg(Theme::Color::error().name(), Theme::Color::errorBackground().name())
            .arg(Theme::Spacing::cornerRadius));
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_connectButton = new QPushButton;
    Theme::markProminent(m_connectButton);
    // A click leaves the keyboard in the field being typed, as Return does.
    m_connectButton->setFocusPolicy(Qt::TabFocus);
    m_connectButton->setAccessibleDescription(AuthModel::buttonHint());
    m_connectButton->setToolTip(AuthModel::buttonHint());
    // The indicator is laid out inside the button, centred, and stays hidden until render sees the
    // model loading.
    m_busy = new BusyIndicator(m_connectButton);
    m_busy->setColor(Theme::Color::onAccent());
    m_busy->hide();
    auto *buttonLayout = new QHBoxLayout(m_connectButton);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addWidget(m_busy, 0, Qt::AlignCenter);

    auto *credits = new QLabel(
        AppIdentity::name() +
        QStringLiteral(", le compagnon de bureau de Veltrane, la dovadagraphie en ligne."));
    credits->setFont(Theme::Font::caption());
    credits->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::Color::secondary().name()));
    credits->setAlignment(Qt::AlignHCenter);
    credits->setWordWrap(true);

    auto *column = new QVBoxLayout(this);
    const int margin = Theme::Spacing::panelMargin;
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(0);
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    column->addWidget(title);
    column->addSpacing(Theme::Spacing::block + 6);
    column->addWidget(fieldLabel(QStringLiteral("Adresse e-mail"), m_emailField));
    column->addSpacing(Theme::Spacing::labelGap);
    column->addWidget(m_emailField);
    column->addSpacing(Theme::Spacing::block);
    column->addWidget(fieldLabel(QStringLiteral("Mot de passe"), m_passwordField));
    column->addSpacing(Theme::Spacing::labelGap);
    column->addWidget(m_passwordField);
    column->addSpacing(Theme::Spacing::block + 4);
    column->addWidget(m_errorLabel);
    // A real widget rather than addSpacing, so that render can hide the gap together with the
    // error line and leave no empty band when there is no error.
    m_errorGap = new QWidget;
    m_errorGap->setFixedHeight(Theme::Spacing::block - 4);
    column->addWidget(m_errorGap);
    column->addWidget(m_connectButton);
    column->addSpacing(Theme::Spacing::block);
    column->addWidget(credits);
    column->addStretch(1);

    // textChanged fires on every edit, so the model and the button state follow each keystroke.
    connect(m_emailField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.setEmail(text);
        render();
    });
    connect(m_passwordField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.setPassword(text);
        render();
    });
    // Return in the address field only moves on to the password; it never signs in.
    connect(m_emailField, &QLineEdit::returnPressed, this,
                     [this] { focusField(AuthModel::Field::password); });
    connect(m_passwordField, &QLineEdit::returnPressed, this, &AuthView::startConnect);
    connect(m_connectButton, &QPushButton::clicked, this, &AuthView::startConnect);

    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // Active only while the focus is inside this panel. It checks the button, so it follows
    // canConnect, including the loading state.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (m_connectButton->isEnabled())
            startConnect();
    });

    // Focus changes of the two fields pass through eventFilter, which records them in the model.
    m_emailField->installEventFilter(this);
    m_passwordField->installEventFilter(this);
}

void AuthView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show sets the focus; later shows leave the keyboard where the user left it.
    if (!m_shownOnce) {
        m_shownOnce = true;
        focusField(m_model.initialFocus());
    }
}

bool AuthView::eventFilter(QObject *watched, QEvent *event)
{
    // Maps the watched object to its field; any other object gives no field.
    const auto fieldOf = [this](QObject *object) -> std::optional<AuthModel::Field> {
        if (object == m_emailField)
            return AuthModel::Field::email;
        if (object == m_passwordField)
            return AuthModel::Field::password;
        return std::nullopt;
    };
    if (event->type() == QEvent::FocusIn) {
        m_model.setFocus(fieldOf(watched));
        renderFieldStyles();
    } else if (event->type() == QEvent::FocusOut) {
        // The field keeps its focus while the whole window is in the background.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            m_model.focus() == fieldOf(watched)) {
            m_model.setFocus(std::nullopt);
            renderFieldStyles();
        }
    }
    // The base filter is always consulted, so these focus events also reach the fields themselves.
    return QWidget::eventFilter(watched, event);
}

void AuthView::focusField(AuthModel::Field field)
{
    // The model is updated first so the FocusOut the move triggers is ignored by eventFilter.
    m_model.setFocus(field);
    (field == AuthModel::Field::email ? m_emailField : m_passwordField)
        ->setFocus(Qt::OtherFocusReason);
    renderFieldStyles();
}

void AuthView::startConnect()
{
    // The task runs on by itself; it keeps what it needs and checks the panel after waiting.
    QCoro::Task<> task = signIn();
    Q_UNUSED(task)
}

// Returns at once when begin refuses, for example with an empty password; otherwise render shows
// the loading state before the request starts.
QCoro::Task<> AuthView::signIn()
{
    if (!m_model.begin())
        co_return;
    render();

    // The inputs and the service are copied into the coroutine frame before the await, because the
    // panel may be destroyed while the request runs.
    const QString email = m_model.email();
    const QString password = m_model.password();
    VeltraService &service = *m_service;
    const QPointer<AuthView> self(this);

    // The failure is kept and handled after the try block, so both outcomes go through the same
    // checks on `self`.
    std::exception_ptr failure;
    try {
        co_await service.login(email, password);
    } catch (...) {
        failure = std::current_exception();
    }

    // From here on the panel may be gone: only `self` may be touched.
    if (!failure) {
        // The new login state is announced even when the panel no longer exists.
        LoginStateNotifier::instance().post();
        // A panel whose window was closed in the meantime has been discarded; its close
        // action must not close whatever panel the user opened since.
        if (self && self->isVisible() && self->m_onSuccess)
            self->m_onSuccess();
        if (self) {
            // The model leaves loading only after the success action has run.
            self->m_model.finishSuccess();
            self->render();
        }
        co_return;
    }
    // The description is built whether or not the panel still exists; only showing it needs
    // `self`.
    const QString description = errorDescription(failure);
    if (self) {
        self->m_model.finishFailure(description);
        self->render();
    }
}

void AuthView::render()
{
    const bool loading = m_model.loading();
    m_connectButton->setEnabled(m_model.canConnect());
    m_connectButton->setText(m_model.buttonTitle());
    m_connectButton->setAccessibleName(m_model.buttonSpokenName());
    // Re-polishing makes style sheet rules that read the veltraBusy property apply again; it is
    // done only when the value changes, not on every keystroke.
    if (m_connectButton->property("veltraBusy").toBool() != loading) {
        m_connectButton->setProperty("veltraBusy", loading);
        m_connectButton->style()->unpolish(m_connectButton);
        m_connectButton->style()->polish(m_connectButton);
    }
    m_busy->setVisible(loading);

    // The error line and its gap are shown and hidden together, from whether the model holds an
    // error.
    m_errorLabel->setVisible(m_model.showsError());
    m_errorGap->setVisible(m_model.showsError());
    m_errorLabel->setText(m_model.error());
    m_errorLabel->setAccessibleName(m_model.showsError() ? m_model.errorSpokenText() : QString());
    renderFieldStyles();
}

// Restyles a field only when its veltraFocused property differs from the focus the model records,
// or when it has no style sheet yet, as on the first call.
void AuthView::renderFieldStyles()
{
    const auto focus = m_model.focus();
    const VeltraTextFieldStyle emailStyle(focus == AuthModel::Field::email);
    const VeltraTextFieldStyle passwordStyle(focus == AuthModel::Field::password);
    if (m_emailField->property("veltraFocused") != emailStyle.isFocused() ||
        m_emailField->styleSheet().isEmpty())
        emailStyle.applyTo(m_emailField);
    if (m_passwordField->property("veltraFocused") != passwordStyle.isFocused() ||
        m_passwordField->styleSheet().isEmpty())
        passwordStyle.applyTo(m_passwordField);
}

} // namespace veltrane
