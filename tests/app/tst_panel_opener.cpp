// The one place that opens panels: the sign-in panel replaces any panel, and a sign-in that
// succeeds elsewhere closes a sign-in panel left on screen but no other panel.
#include "AppTestSupport.h"

#include "windows/ClosableWindow.h"
#include "workflows/signin/AuthView.h"

#include "service/LoginStateNotifier.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

class TestPanelOpener : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showAuthReplacesAPanel();
    void signingInClosesTheSignInPanelOnly_data();
    void signingInClosesTheSignInPanelOnly();

private:
    QTemporaryDir m_config;
    std::unique_ptr<VeltraService> m_service;
    std::unique_ptr<PanelOpener> m_panels;
};

void TestPanelOpener::initTestCase()
{
    isolatePreferences(m_config);
    m_service = unreachableService();
}

void TestPanelOpener::init()
{
    clearSession();
    m_panels = std::make_unique<PanelOpener>(
        PanelOpener::Services{&ImportWindowManager::shared(), {m_service.get()}});
}

void TestPanelOpener::cleanup()
{
    ImportWindowManager::shared().closeCurrent();
    m_panels.reset();
}

void TestPanelOpener::showAuthReplacesAPanel()
{
    ImportWindowManager &windows = ImportWindowManager::shared();
    QPointer<QWidget> other = new QLabel(QStringLiteral("autre panneau"));
    windows.present(other);
    m_panels->showAuth();
    QVERIFY(qobject_cast<AuthView *>(windows.window()->content()));
    QVERIFY(windows.window()->isVisible());
    QTRY_VERIFY(other.isNull());
    // The sign-in panel registers no default action.
    QVERIFY(!windows.defaultAction());
}

void TestPanelOpener::signingInClosesTheSignInPanelOnly_data()
{
    QTest::addColumn<bool>("signInPanel");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("staysOpen");
    QTest::addRow("sign-in panel, signed in") << true << true << false;
    QTest::addRow("sign-in panel, still signed out") << true << false << true;
    QTest::addRow("another panel, signed in") << false << true << true;
}

void TestPanelOpener::signingInClosesTheSignInPanelOnly()
{
    QFETCH(bool, signInPanel);
    QFETCH(bool, signedIn);
    QFETCH(bool, staysOpen);

    ImportWindowManager &windows = ImportWindowManager::shared();
    // The user opened the sign-in panel twice: the first one's request is still running.
    m_panels->showAuth();
    if (signInPanel)
        m_panels->showAuth();
    else
        windows.present(new QLabel(QStringLiteral("autre panneau")));
    QPointer<ClosableWindow> window = windows.window();
    QVERIFY(window->isVisible());

    // The first panel's sign-in completes.
    if (signedIn)
        storeSession(QStringLiteral("jeton"));
    LoginStateNotifier::instance().post();

    if (staysOpen) {
        QCoreApplication::processEvents();
        QVERIFY(window && window->isVisible());
    } else {
        QTRY_VERIFY(!window || !window->isVisible());
    }
}

QTEST_MAIN(TestPanelOpener)
#include "tst_panel_opener.moc"
