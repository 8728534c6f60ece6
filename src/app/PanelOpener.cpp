/*
 * Opens the application's panels, sign-in, DOI import and file import, in the single shared window
 * manager, first closing whatever panel is showing. It also listens for login-state changes so
 * that a sign-in panel left open elsewhere closes itself once the account is logged in.
 */
#include "app/PanelOpener.h"

#include "app/AppLog.h"
#include "service/AccountStore.h"
#include "service/LoginStateNotifier.h"
#include "service/VeltraService.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "workflows/doiimport/DOIImportFlowView.h"
#include "workflows/fileimport/FileImportView.h"
#include "workflows/signin/AuthView.h"

namespace veltrane {

PanelOpener::PanelOpener(Services services, QObject *parent) : QObject(parent), m_services(services)
{
    // Both the window manager and the panel service are dereferenced without checks in every
    // method below.
    Q_ASSERT(m_services.windows && m_services.panel.service);
    connect(&LoginStateNotifier::instance(), &LoginStateNotifier::VeltraLoginStateChanged, this,
            &PanelOpener::closeSignInPanelOnceSignedIn);
}

void PanelOpener::showAuth(std::function<void()> afterSignIn)
{
    ImportWindowManager &windows = *m_services.windows;
    // Only one panel exists at a time, so the current one goes before the new one is presented.
    windows.closeCurrent();
    // The close action is captured now, before presenting, and runs before the caller's callback
    // so that callback sees the sign-in window already closed.
    auto onSuccess = [close = windows.closeAction(), after = std::move(afterSignIn)] {
        close();
        if (after)
            after();
    };
    windows.present(new AuthView(std::move(onSuccess), m_services.panel.service));
    qCInfo(lcApp) << "sign-in panel shown";
}

void PanelOpener::showDOIImport(std::optional<QString> doi)
{
    ImportWindowManager &windows = *m_services.windows;
    windows.closeCurrent();
    windows.present(new DOIImportFlowView(m_services.panel, windows.closeAction(), std::move(doi)));
}

void PanelOpener::showFileImport()
{
    ImportWindowManager &windows = *m_services.windows;
    windows.closeCurrent();
    windows.present(new FileImportView(m_services.panel));
}

// A sign-in that succeeds in one panel while the user opened another one leaves that other
// panel asking for a password although the user is connected; it has nothing left to do.
void PanelOpener::closeSignInPanelOnceSignedIn()
{
    // Login-state changes also fire on sign-out; in that case nothing is closed.
    if (!m_services.panel.service->account().isLoggedIn())
        return;
    ClosableWindow *window = m_services.windows->window();
    // Only a visible window whose content is an AuthView is closed; import panels stay open.
    if (window && window->isVisible() && qobject_cast<AuthView *>(window->content()))
        window->close();
}

} // namespace veltrane
