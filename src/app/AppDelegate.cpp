#include "app/AppDelegate.h"
#include "platform/AppIdentity.h"

#include "app/AppLog.h"
#include "app/CompanionUrl.h"
#include "app/StartupTrace.h"
#include "app/StatusFront.h"
#include "app/VerificationSchedule.h"
#include "platform/Announcer.h"
#include "platform/Clock.h"
#include "platform/DesktopOpener.h"
#include "platform/SoundCue.h"
#include "service/AccountStore.h"
#include "service/LoginStateNotifier.h"
#include "service/VeltraService.h"
#include "updates/Updater.h"

#include <veltrane/BuildConfig.h>

#include <QApplication>
#include <QThread>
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
    // Refreshed before any front sees it: a front never shows a model without its icon.
    refreshMenu();
    setStatusFront(front);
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

    const LoginSnapshot login = LoginSnapshot::from(m_services.service->account());
    if (m_cue.observe(login.loggedIn))
        QMetaObject::invokeMethod(this, &AppDelegate::playConnectionCue, Qt::QueuedConnection);

    m_menu->refresh(login, m_pendingDOI);
    if (m_front)
        m_front->render(*m_menu);
    emit menuChanged();
}

void AppDelegate::playConnectionCue()
{
    m_services.sound->play(QStringLiteral("Son_Connexion"));
    const std::optional<QString> name = m_services.service->account().userName();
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
    if (m_services.updater)
        m_services.updater->checkAtLaunch();
}

void AppDelegate::startMenuOpeningUpdateCheck()
{
    // The updater keeps the time of the last check and applies the hourly rule.
    if (m_services.updater)
        m_services.updater->checkIfDue();
}

QCoro::Task<> AppDelegate::startupVerification()
{
    QPointer<AppDelegate> self = this;
    co_await m_services.service->verifySession();
    if (!self)
        co_return;
    // A panel that a URL of the launch opened meanwhile is what the user asked for; the
    // start-up's own sign-in panel would replace it.
    if (!m_services.service->account().isLoggedIn() && !m_panelOpenedByURL)
        showSignIn();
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
    toggleAuthTask(m_services.service->account().isLoggedIn());
}

QCoro::Task<> AppDelegate::toggleAuthTask(bool wasLoggedIn)
{
    if (!wasLoggedIn) {
        showSignIn();
        co_return;
    }
    QPointer<AppDelegate> self = this;
    co_await m_services.service->logout();
    // A DOI kept for the signed-out user is not offered to whoever signs in next.
    if (self)
        self->m_pendingDOI.reset();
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

void AppDelegate::showSignIn(std::function<void()> afterSignIn)
{
    if (m_services.showSignIn)
        m_services.showSignIn(std::move(afterSignIn));
}

void AppDelegate::openDOIImport(std::optional<QString> doi)
{
    if (m_services.showDOIImport)
        m_services.showDOIImport(std::move(doi));
}

void AppDelegate::openPendingDOI(const QString &doi)
{
    m_pendingDOI.reset();
    refreshMenu();
    openDOIImport(doi);
}

void AppDelegate::applicationOpenURLs(const QStringList &urls)
{
    for (const QString &text : urls) {
        const std::optional<CompanionRequest> request = readCompanionUrl(text);
        if (!request) {
            qCDebug(lcApp) << "not a companion URL:" << text;
            continue;
        }
        if (request->kind == CompanionRequest::Kind::importDOI)
            confirmDOI(request->doi);
        else
            handleOpenApp();
    }
}

void AppDelegate::handleLaunchArguments(const QStringList &arguments)
{
    if (!arguments.isEmpty()) {
        applicationOpenURLs(arguments);
        return;
    }
    // Launching the application again is how a user looks for it: show where it is.
    if (!m_services.service->account().isLoggedIn())
        showSignIn();
    else if (m_front)
        m_front->presentRunning();
}

void AppDelegate::confirmDOI(const QString &doi)
{
    m_panelOpenedByURL = true;
    const QString cleaned = cleanDOI(doi);
    if (m_services.service->account().isLoggedIn()) {
        openDOIImport(cleaned);
        return;
    }
    // The user asked the browser to save this article: keep it, offer it in the menu, and go
    // on to it once the sign-in panel opened for it has signed the user in.
    m_pendingDOI = cleaned;
    refreshMenu();
    QPointer<AppDelegate> self = this;
    showSignIn([self, cleaned] {
        if (self)
            self->openPendingDOIAfterSignIn(cleaned);
    });
}

void AppDelegate::openPendingDOIAfterSignIn(const QString &doi)
{
    // Another URL may have replaced the pending DOI since; only the one this panel was opened
    // for is taken.
    if (m_pendingDOI != doi || !m_services.service->account().isLoggedIn())
        return;
    openPendingDOI(doi);
}

void AppDelegate::handleOpenApp()
{
    m_panelOpenedByURL = true;
    showSignIn();
}

void AppDelegate::showManualImport()
{
    // The menu action returns at once; the panel opens from the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_services.showFileImport)
                m_services.showFileImport();
        },
        Qt::QueuedConnection);
}

void AppDelegate::showDOIImport()
{
    // The menu action returns at once; the panel opens from the event loop.
    QMetaObject::invokeMethod(
        this, [this] { openDOIImport(std::nullopt); }, Qt::QueuedConnection);
}

void AppDelegate::confirmPendingDOI()
{
    if (!m_pendingDOI)
        return;
    // Kept already cleaned: cleaning it again would drop one more segment ('…/full/pdf' is
    // offered as '…/full' and must open as such).
    const QString doi = *m_pendingDOI;
    if (!m_services.service->account().isLoggedIn()) {
        showSignIn();
        return;
    }
    openPendingDOI(doi);
}

void AppDelegate::quit()
{
    if (m_services.quit)
        m_services.quit();
}

} // namespace veltrane
