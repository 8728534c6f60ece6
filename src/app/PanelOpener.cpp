#include "app/PanelOpener.h"

#include "service/LoginStateNotifier.h"
#include "service/VeltraService.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "workflows/fileimport/FileImportView.h"
#include "workflows/signin/AuthView.h"

namespace veltrane {

PanelOpener::PanelOpener(Services services, QObject *parent)
    : QObject(parent), m_services(services)
{
    Q_ASSERT(m_services.windows && m_services.service);
    connect(&LoginStateNotifier::instance(), &LoginStateNotifier::VeltraLoginStateChanged, this,
            &PanelOpener::closeSignInPanelOnceSignedIn);
}

void PanelOpener::showAuth()
{
    ImportWindowManager &windows = *m_services.windows;
    windows.closeCurrent();
    windows.present(new AuthView(windows.closeAction(), m_services.service));
}

void PanelOpener::showFileImport()
{
    ImportWindowManager &windows = *m_services.windows;
    windows.closeCurrent();
    windows.present(new FileImportView(
        PanelServices{m_services.service, m_services.sound, m_services.announcer}));
}

// A sign-in that succeeds in one panel while the user opened another one leaves that other
// panel asking for a password although the user is connected; it has nothing left to do.
void PanelOpener::closeSignInPanelOnceSignedIn()
{
    if (!VeltraService::isLoggedIn())
        return;
    ClosableWindow *window = m_services.windows->window();
    if (window && window->isVisible() && qobject_cast<AuthView *>(window->content()))
        window->close();
}

} // namespace veltrane
