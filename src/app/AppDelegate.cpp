#include "app/AppDelegate.h"
#include "platform/AppIdentity.h"

#include "app/AppLog.h"
#include "app/StartupTrace.h"
#include "app/StatusFront.h"
#include "app/VerificationSchedule.h"
#include "platform/Announcer.h"
#include "platform/Clock.h"
#include "platform/DesktopOpener.h"
#include "platform/SoundCue.h"
#include "service/LoginStateNotifier.h"
#include "service/VeltraService.h"

#include <veltrane/BuildConfig.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace veltrane {

AppDelegate::AppDelegate(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    Q_ASSERT(m_services.service && m_services.sound && m_services.announcer && m_services.opener &&
             m_services.clock);
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching(StatusFront *front)
{
    // A tray application shows no window of its own at launch; anything a platform plugin or
    // a style opened already is closed so only the status item remains.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();

    setupStatusItem(front);
    StartupTrace::mark("status item ready");

    registerExtensionIfNeeded();

    // Queued so that the tasks run after this sequence has returned: the login-state observer
    // below is in place before the verification can post its first notification.
    QMetaObject::invokeMethod(
        this, [this] { startupVerification(); }, Qt::QueuedConnection);

    connect(&LoginStateNotifier::instance(), &LoginStateNotifier::VeltraLoginStateChanged, this,
            &AppDelegate::refreshMenu);

    QMetaObject::invokeMethod(this, &AppDelegate::startLaunchUpdateCheck, Qt::QueuedConnection);
}

void AppDelegate::setupStatusItem(StatusFront *front)
{
    m_menu.emplace(m_services.version);
    setStatusFront(front);
    refreshMenu();
}

void AppDelegate::setStatusFront(StatusFront *front)
{
    if (m_front)
        m_front->disconnect(this);
    m_front = front;
    if (!m_front)
        return;
    connect(m_front, &StatusFront::aboutToOpen, this, &AppDelegate::menuWillOpen);
    connect(m_front, &StatusFront::chosen, this, &AppDelegate::activate);
    if (m_menu)
        m_front->render(*m_menu);
}

void AppDelegate::registerExtensionIfNeeded()
{
    if (m_services.registerExtension)
        m_services.registerExtension();
}

void AppDelegate::refreshMenu()
{
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &AppDelegate::refreshMenu, Qt::QueuedConnection);
        return;
    }
    if (!m_menu)
        return;

    const LoginSnapshot login = LoginSnapshot::fromPreferences();
    if (m_cue.observe(login.loggedIn))
        QMetaObject::invokeMethod(this, &AppDelegate::playConnectionCue, Qt::QueuedConnection);

    m_menu->refresh(login);
    if (m_front)
        m_front->render(*m_menu);
    emit menuChanged();
}

void AppDelegate::playConnectionCue()
{
    m_services.sound->play(QStringLiteral("Son_Connexion"));
    const std::optional<QString> name = VeltraService::cachedUserName();
    const QString text = name && !name->isEmpty()
                             ? *name + QStringLiteral(" connecté à ") + AppIdentity::name()
                             : AppIdentity::name() + QStringLiteral(" connecté");
    m_services.announcer->announce(text, Announcer::HighPriority);
}

void AppDelegate::menuWillOpen()
{
    refreshMenu();
    if (verificationDue(m_services.service->lastVerifiedAt(), m_services.clock->now()))
        menuVerification();
    startMenuOpeningUpdateCheck();
}

void AppDelegate::startLaunchUpdateCheck()
{
    // The launch-time update check (manifest, version comparison, prompt) plugs in here.
}

void AppDelegate::startMenuOpeningUpdateCheck()
{
    // The hourly update check decided at menu opening (uses m_lastUpdateCheckAt) plugs in here.
}

QCoro::Task<> AppDelegate::startupVerification()
{
    QPointer<AppDelegate> self = this;
    co_await m_services.service->verifySession();
    if (!self)
        co_return;
    if (!VeltraService::isLoggedIn() && m_services.showSignIn)
        m_services.showSignIn();
    emit startupTasksFinished();
}

QCoro::Task<> AppDelegate::menuVerification()
{
    emit menuVerificationStarted();
    co_await m_services.service->verifySession();
}

void AppDelegate::activate(MenuEntry::Role role)
{
    using Role = MenuEntry::Role;
    switch (role) {
    case Role::Counts:
        refreshCounts();
        break;
    case Role::Pending:
        confirmPendingDOI();
        break;
    case Role::FileImport:
        showManualImport();
        break;
    case Role::DOIImport:
        showDOIImport();
        break;
    case Role::Auth:
        toggleAuth();
        break;
    case Role::Contact:
        openContact();
        break;
    case Role::Quit:
        quit();
        break;
    case Role::Status:
    case Role::Separator:
    case Role::Version:
        break;
    }
}

void AppDelegate::refreshCounts()
{
    refreshCountsTask();
}

QCoro::Task<> AppDelegate::refreshCountsTask()
{
    QPointer<AppDelegate> self = this;
    try {
        co_await m_services.service->fetchUserName();
    } catch (...) {
        // A failed refresh keeps the counts already shown.
    }
    if (self)
        self->refreshMenu();
}

void AppDelegate::toggleAuth()
{
    toggleAuthTask(VeltraService::isLoggedIn());
}

QCoro::Task<> AppDelegate::toggleAuthTask(bool wasLoggedIn)
{
    if (!wasLoggedIn) {
        if (m_services.showSignIn)
            m_services.showSignIn();
        co_return;
    }
    co_await m_services.service->logout();
    LoginStateNotifier::instance().post();
}

void AppDelegate::openContact()
{
    const QString text = QStringLiteral("mailto:") + QLatin1StringView(build::ContactAddress) +
                         QStringLiteral("?subject=VT%20Compagnon");
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        qCDebug(lcApp) << "contact address does not form a URL:" << text;
        return;
    }
    m_services.opener->open(url);
}

void AppDelegate::showManualImport()
{
    // Run from the event loop, not from inside the menu's own signal.
    QTimer::singleShot(0, this, [this] {
        if (m_services.showFileImport)
            m_services.showFileImport();
    });
}

void AppDelegate::showDOIImport()
{
    // The manual DOI entry panel plugs in here.
}

void AppDelegate::confirmPendingDOI()
{
    // The hidden line offers a DOI kept while signed out; companion URL handling plugs in here.
}

void AppDelegate::quit()
{
    if (m_services.quit)
        m_services.quit();
}

} // namespace veltrane
