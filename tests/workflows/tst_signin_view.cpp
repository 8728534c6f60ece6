// The sign-in panel against the stand-in service: focus, Return in each field, the button's
// rule, the error line after refused sign-ins, the remembered address, and a window closed
// while its sign-in is still under way.
#include "StandinProcess.h"
#include "WindowsTestSupport.h"

#include "service/AccountStore.h"
#include "service/LoginStateNotifier.h"
#include "service/Preferences.h"
#include "service/VeltraService.h"
#include "workflows/signin/AuthView.h"
#include "windows/BusyIndicator.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace veltrane;

namespace {

// These are the demo account's credentials, which the successful sign-in tests rely on the service
// process accepting.
const QString demoEmail = QStringLiteral("demo@veltrane.test");
const QString demoPassword = QStringLiteral("veltrane");

// Counts POST requests to the login endpoint. Tests compare counts before and after an action
// because the shared process accumulates requests across tests.
int loginRequests(const test::StandinProcess &standin)
{
    return standin.requestCount(QStringLiteral("POST /Ajax/Login.php"));
}

// Removes the session, account values and remembered address before each test, so every panel
// starts as on first use.
void clearPreferences()
{
    for (const char *key :
         {Preferences::SessionToken, Preferences::UserName, Preferences::NbReferences,
          Preferences::NbDovadagraphies, Preferences::LastEmail})
        Preferences::store().remove(QLatin1String(key));
}

// Points all three of the service's URLs at the same local process.
std::unique_ptr<VeltraService> serviceAt(const QUrl &url)
{
    return std::make_unique<VeltraService>(url, url, url);
}

} // namespace

// init creates a fresh ImportWindowManager for each test and cleanup destroys it, and every test
// presents its own AuthView in it. Tests without injected faults use the shared process and
// service. refusedSignIn and windowClosedWhileSigningIn start their own process with fault
// options.
class TestSigninView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firstUse();
    void rememberedAddressThenReturnSignsIn();
    void returnInEmailFieldMovesToPassword();
    void connectButtonRule_data();
    void connectButtonRule();
    void controlReturnRunsTheButton();
    void refusedSignIn_data();
    void refusedSignIn();
    void windowClosedWhileSigningIn_data();
    void windowClosedWhileSigningIn();

private:
    // Presents a sign-in panel talking to `service` and waits until its window is active.
    AuthView *present(VeltraService *service);

    std::unique_ptr<test::StandinProcess> m_standin;
    std::unique_ptr<VeltraService> m_service;
    std::unique_ptr<ImportWindowManager> m_manager;
};

void TestSigninView::initTestCase()
{
    test::isolatePreferences();
    m_standin = std::make_unique<test::StandinProcess>();
    QString error;
    QVERIFY2(m_standin->start({}, &error), qPrintable(error));
    m_service = serviceAt(m_standin->url());
}

void TestSigninView::init()
{
    clearPreferences();
    m_manager = std::make_unique<ImportWindowManager>();
}

void TestSigninView::cleanup()
{
    m_manager.reset();
}

AuthView *TestSigninView::present(VeltraService *service)
{
    auto *view = new AuthView(m_manager->closeAction(), service);
    // Closes whatever panel the manager was still showing before presenting the new one.
    m_manager->closeCurrent();
    m_manager->present(view);
    // A window that never becomes active only logs a warning here. The focus checks that follow
    // then fail with their own message.
    if (!QTest::qWaitForWindowActive(m_manager->window()))
        qWarning("the sign-in window did not become active");
    return view;
}

void TestSigninView::firstUse()
{
    AuthView *view = present(m_service.get());
    QVERIFY(view->emailField()->text().isEmpty());
    QVERIFY(view->passwordField()->text().isEmpty());
    // With no remembered address, keyboard focus starts in the email field, and the model reports
    // the same field.
    QCOMPARE(QApplication::focusWidget(), view->emailField());
    QCOMPARE(view->model().focus(), AuthModel::Field::email);
    QVERIFY(!view->connectButton()->isEnabled());
    QVERIFY(view->errorLabel()->isHidden());
    QCOMPARE(view->passwordField()->echoMode(), QLineEdit::Password);

    // What a screen reader hears.
    QCOMPARE(view->emailField()->accessibleName(), QStringLiteral("Adresse e-mail"));
    QCOMPARE(view->passwordField()->accessibleName(), QStringLiteral("Mot de passe"));
    QCOMPARE(view->connectButton()->accessibleName(), QStringLiteral("Se connecter"));
    QCOMPARE(view->connectButton()->accessibleDescription(),
             QStringLiteral("Lance la connexion à votre compte VT Redezoduv Safari"));
    // Walks the accessibility interface of every child widget. The logo must appear as a named
    // graphic, and any heading found must carry the expected name.
    bool sawLogo = false;
    bool sawHeading = false;
    for (QWidget *widget : view->findChildren<QWidget *>()) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible)
            continue;
        sawLogo |= accessible->role() == QAccessible::Graphic &&
                   accessible->text(QAccessible::Name) == QLatin1String("Logo Veltrane");
        if (accessible->role() == QAccessible::Heading) {
            QCOMPARE(accessible->text(QAccessible::Name),
                     QStringLiteral("Connexion à VT Redezoduv Safari"));
            sawHeading = true;
        }
    }
    QVERIFY(sawLogo);
    QVERIFY(sawHeading);
}

void TestSigninView::rememberedAddressThenReturnSignsIn()
{
    Preferences::store().setValue(QLatin1String(Preferences::LastEmail), demoEmail);
    // Counts the login-state changes posted by the process-wide notifier during this sign-in.
    QSignalSpy loginState(&LoginStateNotifier::instance(),
                          &LoginStateNotifier::VeltraLoginStateChanged);
    AuthView *view = present(m_service.get());
    QCOMPARE(view->emailField()->text(), demoEmail);
    // A remembered address fills the email field and puts the focus in the password field.
    QCOMPARE(QApplication::focusWidget(), view->passwordField());
    QCOMPARE(view->model().focus(), AuthModel::Field::password);

    QTest::keyClicks(view->passwordField(), demoPassword);
    QTest::keyClick(view->passwordField(), Qt::Key_Return);
    // Return starts the sign-in at once, so loading is already true on the very next line.
    QVERIFY(view->model().loading());

    // Signed in: the window closes and the new state is announced.
    QTRY_VERIFY_WITH_TIMEOUT(!m_manager->window()->isVisible(), 15000);
    QVERIFY(AccountStore::shared().isLoggedIn());
    // The panel's notification, then the one of the name refresh that follows a sign-in.
    QTRY_COMPARE_WITH_TIMEOUT(loginState.count(), 2, 15000);
    QVERIFY(!view->model().loading());
    QVERIFY(view->errorLabel()->isHidden());
}

void TestSigninView::returnInEmailFieldMovesToPassword()
{
    AuthView *view = present(m_service.get());
    // Return here must only move focus: the login request count stays the same and the window
    // stays open.
    const int before = loginRequests(*m_standin);
    QTest::keyClicks(view->emailField(), demoEmail);
    QTest::keyClick(view->emailField(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), view->passwordField());
    QCOMPARE(view->model().focus(), AuthModel::Field::password);
    QVERIFY(!view->model().loading());
    QCOMPARE(loginRequests(*m_standin), before);
    QVERIFY(m_manager->window()->isVisible());
}

void TestSigninView::connectButtonRule_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::addRow("both empty") << QString() << QString() << false;
    QTest::addRow("no password") << demoEmail << QString() << false;
    QTest::addRow("no address") << QString() << QStringLiteral("secret") << false;
    QTest::addRow("both filled") << QStringLiteral("nobody@veltrane.test")
                                 << QStringLiteral("secret") << true;
    // Fields are taken as typed: spaces alone fill them.
    QTest::addRow("spaces only") << QStringLiteral("   ") << QStringLiteral(" ") << true;
}

void TestSigninView::connectButtonRule()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    AuthView *view = present(m_service.get());
    QTest::keyClicks(view->emailField(), email);
    QTest::keyClicks(view->passwordField(), password);
    // The button is enabled exactly when both fields hold at least one character.
    QCOMPARE(view->connectButton()->isEnabled(), enabled);

    // Return in the password field signs in exactly when the button could.
    QTest::keyClick(view->passwordField(), Qt::Key_Return);
    QCOMPARE(view->model().loading(), enabled);
    if (enabled) {
        QVERIFY(!view->connectButton()->isEnabled()); // no second click while it runs
        QCOMPARE(view->connectButton()->accessibleName(), QStringLiteral("Connexion en cours"));
        // A BusyIndicator is shown while the request runs and hidden once it ends.
        QVERIFY(view->findChild<BusyIndicator *>()->isVisible());
        QVERIFY(view->connectButton()->text().isEmpty());
        // Waits for the request to end, whatever its outcome. Only the return to the idle button
        // state is checked.
        QTRY_VERIFY_WITH_TIMEOUT(!view->model().loading(), 15000);
        QCOMPARE(view->connectButton()->accessibleName(), QStringLiteral("Se connecter"));
        QVERIFY(!view->findChild<BusyIndicator *>()->isVisible());
    }
}

// Ctrl+Return activates the connect button from either field, so it does nothing while the button
// is disabled.
void TestSigninView::controlReturnRunsTheButton()
{
    AuthView *view = present(m_service.get());
    const int before = loginRequests(*m_standin);
    QTest::keyClick(view->emailField(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!view->model().loading()); // the button is disabled: nothing happens

    QTest::keyClicks(view->emailField(), QStringLiteral("nobody@veltrane.test"));
    QTest::keyClicks(view->passwordField(), QStringLiteral("secret"));
    QTest::keyClick(view->emailField(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(view->model().loading());
    QTRY_VERIFY_WITH_TIMEOUT(!view->model().loading(), 15000);
    // Exactly one login request was sent, by the second Ctrl+Return.
    QCOMPARE(loginRequests(*m_standin), before + 1);
}

// Each row passes fault options for the login endpoint to the process. An empty expectedError
// accepts any message after the prefix, and an empty prefix only requires the message to be
// non-empty, since every text starts with an empty prefix.
void TestSigninView::refusedSignIn_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QString>("expectedPrefix");
    QTest::addColumn<QString>("expectedError"); // empty: any text after the prefix
    QTest::addRow("wrong password")
        << QStringList() << QStringLiteral("Échec de connexion : ") << QString();
    QTest::addRow("refusal without a message")
        << QStringList{QStringLiteral("--fault"), QStringLiteral(R"(login:body={"OK":false})")}
        << QString() << QStringLiteral("Échec de connexion : Échec de connexion");
    QTest::addRow("server error") << QStringList{QStringLiteral("--fault"),
                                                 QStringLiteral("login:status=500")}
                                  << QString() << QStringLiteral("Erreur HTTP 500");
    QTest::addRow("not JSON") << QStringList{QStringLiteral("--fault"),
                                             QStringLiteral("login:body=<html>")}
                              << QString() << QStringLiteral("Réponse inattendue du serveur");
    // A dropped connection is a transport failure, shown with the network library's text.
    QTest::addRow("connection dropped")
        << QStringList{QStringLiteral("--fault"), QStringLiteral("login:drop")} << QString()
        << QString();
}

void TestSigninView::refusedSignIn()
{
    QFETCH(QStringList, faults);
    QFETCH(QString, expectedPrefix);
    QFETCH(QString, expectedError);
    // A process of its own per row, so the fault options apply only to this case.
    test::StandinProcess standin;
    QString startError;
    QVERIFY2(standin.start(faults, &startError), qPrintable(startError));
    auto service = serviceAt(standin.url());
    QSignalSpy loginState(&LoginStateNotifier::instance(),
                          &LoginStateNotifier::VeltraLoginStateChanged);

    AuthView *view = present(service.get());
    // A mixed-case address with a trailing space checks that even a refused address is kept and
    // remembered unchanged.
    const QString typedEmail = QStringLiteral("Demo@Veltrane.test ");
    QTest::keyClicks(view->emailField(), typedEmail);
    QTest::keyClicks(view->passwordField(), QStringLiteral("mauvais"));
    QTest::mouseClick(view->connectButton(), Qt::LeftButton);
    QVERIFY(view->model().loading());
    QTRY_VERIFY_WITH_TIMEOUT(!view->model().loading(), 15000);

    const QString shown = view->errorLabel()->text();
    QVERIFY(view->errorLabel()->isVisible());
    if (!expectedError.isEmpty())
        QCOMPARE(shown, expectedError);
    // The line must start with the prefix and carry more text after it, so an empty error line
    // fails in every row.
    QVERIFY2(shown.startsWith(expectedPrefix) && shown.size() > expectedPrefix.size(),
             qPrintable(shown));
    // The error label's accessible name is the shown text with "Erreur : " in front.
    QCOMPARE(view->errorLabel()->accessibleName(), QStringLiteral("Erreur : ") + shown);
    // The window makes room for the error line instead of squeezing the other lines.
    for (QLabel *label : view->findChildren<QLabel *>()) {
        if (label->isVisible() && label->wordWrap())
            QTRY_VERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(label->text()));
    }
    // The fields keep what was typed; the address is remembered as typed; nothing announced.
    QCOMPARE(view->emailField()->text(), typedEmail);
    QCOMPARE(view->passwordField()->text(), QStringLiteral("mauvais"));
    QCOMPARE(Preferences::store().value(QLatin1String(Preferences::LastEmail)).toString(),
             typedEmail);
    QVERIFY(m_manager->window()->isVisible());
    QVERIFY(view->connectButton()->isEnabled());
    QVERIFY(!AccountStore::shared().isLoggedIn());
    // A refused sign-in must not post any login-state change.
    QCOMPARE(loginState.count(), 0);
    // The network library itself sends a request again once when the connection drops.
    QVERIFY(loginRequests(standin) >= 1);

    // Trying again clears the error line while the request runs.
    QTest::mouseClick(view->connectButton(), Qt::LeftButton);
    // The error line is hidden as soon as the click starts the new attempt, before any reply
    // arrives.
    QVERIFY(view->errorLabel()->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!view->model().loading(), 15000);
}

// Three ways to lose the window mid-request: Escape alone, Escape and then presenting another
// panel, or deleting the window outright.
void TestSigninView::windowClosedWhileSigningIn_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("Escape") << QStringLiteral("escape");
    QTest::addRow("Escape, then another panel") << QStringLiteral("replace");
    QTest::addRow("window destroyed") << QStringLiteral("destroy");
}

void TestSigninView::windowClosedWhileSigningIn()
{
    QFETCH(QString, how);
    // The reply is held back long enough to close the window first; the name refresh that
    // follows a sign-in answers a little later still.
    test::StandinProcess standin;
    QString startError;
    QVERIFY2(standin.start({QStringLiteral("--fault"), QStringLiteral("login:delay=1500"),
                            QStringLiteral("--fault"), QStringLiteral("infologin:delay=500")},
                           &startError),
             qPrintable(startError));
    auto service = serviceAt(standin.url());
    QSignalSpy loginState(&LoginStateNotifier::instance(),
                          &LoginStateNotifier::VeltraLoginStateChanged);

    // Guarded pointers become null when the view or window is deleted, so each case can check
    // which of them survived.
    QPointer<AuthView> view = present(service.get());
    QPointer<ClosableWindow> window = m_manager->window();
    QTest::keyClicks(view->emailField(), demoEmail);
    QTest::keyClicks(view->passwordField(), demoPassword);
    QTest::keyClick(view->passwordField(), Qt::Key_Return);
    QVERIFY(view->model().loading());
    // Waits until the process has received the login request, so it is already in flight when the
    // window goes.
    QTRY_COMPARE_WITH_TIMEOUT(loginRequests(standin), 1, 10000);

    QPointer<QWidget> newer;
    if (how == QLatin1String("escape")) {
        QTest::keyClick(view->passwordField(), Qt::Key_Escape);
        // Escape hides the window but leaves the view alive.
        QVERIFY(!window->isVisible());
    } else if (how == QLatin1String("replace")) {
        QTest::keyClick(view->passwordField(), Qt::Key_Escape);
        newer = new QWidget;
        m_manager->present(newer);
        // Presenting another panel deletes the closed sign-in view, possibly after the event loop
        // runs, hence the retrying check.
        QTRY_VERIFY(view.isNull());
    } else {
        delete window.data();
        // Deleting the window takes the view with it immediately.
        QVERIFY(view.isNull());
    }

    // Whether the panel is hidden or deleted, the sign-in still completes and posts a login-state
    // change.
    QVERIFY(loginState.wait(15000));
    QVERIFY(AccountStore::shared().isLoggedIn());
    // The first notification is the panel's: the name refresh, which would post too, has not
    // stored the account counts yet.
    QVERIFY(!AccountStore::shared().nbReferences().has_value());
    QTRY_COMPARE_WITH_TIMEOUT(loginState.count(), 2, 15000);
    // By the second notification, the name refresh has stored the account counts.
    QVERIFY(AccountStore::shared().nbReferences().has_value());
    if (view) {
        // Still there but closed: it stays closed and is ready again.
        QVERIFY(!view->model().loading());
        QVERIFY(!window->isVisible());
    }
    if (how == QLatin1String("replace")) {
        // The sign-in that finished unseen leaves the panel opened since alone.
        QVERIFY(newer);
        // The newer panel's window is still visible: the sign-in that finished meanwhile did not
        // close it.
        QVERIFY(newer->window()->isVisible());
    }
}

QTEST_MAIN(TestSigninView)
#include "tst_signin_view.moc"
