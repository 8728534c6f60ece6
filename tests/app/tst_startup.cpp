#include "AppTestSupport.h"
#include "StandinProcess.h"

#include "app/FallbackMenuWindow.h"
#include "app/MenuRenderer.h"
#include "workflows/signin/AuthView.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using namespace veltrane;
using namespace veltrane::test;
using Role = MenuEntry::Role;

namespace {

// True only while the shared import window exists, is visible and holds an AuthView; a visible
// window with other content counts as no panel.
bool signInPanelShown()
{
    ClosableWindow *window = ImportWindowManager::shared().window();
    return window && window->isVisible() && qobject_cast<AuthView *>(window->content());
}

} // namespace

// The whole start-up sequence against the real stand-in, with the real sign-in panel and the
// window that stands in for the tray on this offscreen desktop.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withoutSessionTheSignInPanelOpens();
    void withRejectedSessionTheSignInPanelOpens();
    void withStoredSessionNoPanelAndOneCue();
    void fallbackWindowOffersTheMenu();
    void returningToTheFallbackWindowOpensTheMenu();
    void statusMenuToolTips_data();
    void statusMenuToolTips();

private:
    // Temporary folder handed to isolatePreferences, so preferences written by these tests stay
    // inside it.
    QTemporaryDir m_config;
    StandinProcess m_standin;
};

void TestStartup::initTestCase()
{
    isolatePreferences(m_config);
    QVERIFY(m_standin.start());
    // The sign-in panel talks to the shared service: point it at the stand-in.
    const QByteArray base = m_standin.url().toString().toUtf8();
    // The variables are set only after start() succeeds, because url() is needed for them; all
    // three get the same base.
    qputenv("VELTRANE_SERVICE_BASE_URL", base);
    qputenv("VELTRANE_CROSSREF_ORIGIN", base);
    qputenv("VELTRANE_DOI_RESOLVER_ORIGIN", base);
}

// Flushing here delivers leftovers before this test's spies exist and before clearSession, so they
// cannot show up in its counts.
void TestStartup::init()
{
    // Notifications still queued by the previous test's requests are not this test's.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    clearSession();
}

// Closing the current import window makes signInPanelShown start out false in the next test.
void TestStartup::cleanup()
{
    ImportWindowManager::shared().closeCurrent();
}

void TestStartup::withoutSessionTheSignInPanelOpens()
{
    DelegateRig rig(&VeltraService::shared(), true);
    AppDelegate &delegate = *rig.delegate;
    QSignalSpy finished(&delegate, &AppDelegate::startupTasksFinished);
    // The front is created on the heap with the delegate as parent. Everything checked before the
    // wait below is what the launch sequence does before it returns.
    delegate.applicationDidFinishLaunching(new FallbackStatusFront(&delegate));

    // Right after the sequence: signed-out menu, extension registered, no panel yet.
    const StatusMenuModel &menu = *delegate.menuModel();
    QCOMPARE(menu.entry(Role::Status).title, u"○ Non connecté"_qs);
    QCOMPARE(menu.icon().iconName, u"books.vertical"_qs);
    QVERIFY(menu.entry(Role::Counts).hidden);
    QVERIFY(!menu.entry(Role::FileImport).enabled);
    QVERIFY(!menu.entry(Role::DOIImport).enabled);
    QCOMPARE(menu.entry(Role::Auth).title, u"Se connecter…"_qs);
    // The launch sequence registers the extension exactly once.
    QCOMPARE(rig.registrations, 1);
    QCOMPARE(rig.signInShown, 0);

    // Up to 20 s for the asynchronous start-up tasks; the sign-in panel is shown only after they
    // finish.
    QVERIFY(finished.wait(20000));
    QCOMPARE(rig.signInShown, 1);
    QVERIFY(signInPanelShown());
    QCoreApplication::processEvents();
    // Pending events are processed first so that a queued cue would already have been recorded.
    QVERIFY(rig.sound.played().isEmpty());

    // Signing in there closes the panel; the menu turns connected and greets the user once,
    // although the sign-in and the name refresh that follows it both announce a new state.
    auto *panel = qobject_cast<AuthView *>(ImportWindowManager::shared().window()->content());
    // The spy exists before sign-in so it counts every menu change that sign-in causes.
    QSignalSpy changed(&delegate, &AppDelegate::menuChanged);
    QTest::keyClicks(panel->emailField(), u"demo@veltrane.test"_qs);
    QTest::keyClicks(panel->passwordField(), u"veltrane"_qs);
    QTest::keyClick(panel->passwordField(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!signInPanelShown(), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(menu.entry(Role::Status).title,
                              u"● Connecté en tant que Camille Martin"_qs, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!menu.entry(Role::Counts).hidden, 15000);
    // At least two menuChanged emissions are seen, yet the checks below require exactly one sound
    // and one announcement.
    QTRY_VERIFY(changed.size() >= 2);
    QCoreApplication::processEvents();
    QCOMPARE(rig.sound.played(), QStringList{u"Son_Connexion"_qs});
    QCOMPARE(rig.announcer.announced().size(), 1);
    QCOMPARE(menu.entry(Role::Auth).title, u"Se déconnecter"_qs);
    QVERIFY(menu.entry(Role::FileImport).enabled);
    QCOMPARE(menu.icon().iconName, u"books.vertical.fill"_qs);
}

void TestStartup::withRejectedSessionTheSignInPanelOpens()
{
    storeSession(u"expired-token"_qs, u"Ancien Nom"_qs);
    VeltraService service(m_standin.url(), m_standin.url(), m_standin.url());
    DelegateRig rig(&service, true);
    AppDelegate &delegate = *rig.delegate;
    QSignalSpy finished(&delegate, &AppDelegate::startupTasksFinished);
    delegate.applicationDidFinishLaunching(new FallbackStatusFront(&delegate));

    // The stored state shows first, without any cue.
    QCOMPARE(delegate.menuModel()->entry(Role::Status).title,
             u"● Connecté en tant que Ancien Nom"_qs);
    QVERIFY(finished.wait(20000));
    QCOMPARE(rig.signInShown, 1);
    QVERIFY(signInPanelShown());
    // Once the tasks finish, the account store is logged out and the menu goes back to signed out,
    // with no sound at any point.
    QVERIFY(!AccountStore::shared().isLoggedIn());
    QTRY_COMPARE(delegate.menuModel()->entry(Role::Status).title, u"○ Non connecté"_qs);
    QVERIFY(rig.sound.played().isEmpty());
}

void TestStartup::withStoredSessionNoPanelAndOneCue()
{
    bool signedIn = false;
    // Signing in through the shared service before launch stores a session and a user name for the
    // delegate to find.
    signInDemo(&VeltraService::shared(), &signedIn);
    QTRY_VERIFY(signedIn);
    QTRY_VERIFY(AccountStore::shared().userName().has_value());

    DelegateRig rig(&VeltraService::shared(), true);
    AppDelegate &delegate = *rig.delegate;
    QSignalSpy finished(&delegate, &AppDelegate::startupTasksFinished);
    delegate.applicationDidFinishLaunching(new FallbackStatusFront(&delegate));

    QCOMPARE(delegate.menuModel()->entry(Role::Status).title,
             u"● Connecté en tant que Camille Martin"_qs);
    QCOMPARE(delegate.menuModel()->icon().iconName, u"books.vertical.fill"_qs);
    // The signed-in state from storage shows at launch without a cue; the cue comes only after the
    // tasks finish.
    QVERIFY(rig.sound.played().isEmpty());

    QVERIFY(finished.wait(20000));
    QCOMPARE(rig.signInShown, 0);
    QVERIFY(!signInPanelShown());
    QTRY_COMPARE(rig.sound.played(), QStringList{u"Son_Connexion"_qs});
    QCOMPARE(rig.announcer.announced().size(), 1);
    QCOMPARE(rig.announcer.announced().first().text,
             u"Camille Martin connecté à VT Redezoduv Safari"_qs);
    QVERIFY(!delegate.menuModel()->entry(Role::Counts).hidden);

    // Further refreshes while signed in play nothing more.
    delegate.refreshMenu();
    delegate.menuWillOpen();
    QCoreApplication::processEvents();
    QCOMPARE(rig.sound.played().size(), 1);
}

void TestStartup::fallbackWindowOffersTheMenu()
{
    VeltraService service(m_standin.url(), m_standin.url(), m_standin.url());
    // Without applicationDidFinishLaunching, only setupStatusItem is called here, with the front
    // passed to it directly.
    DelegateRig rig(&service);
    FallbackStatusFront *front = nullptr;
    front = new FallbackStatusFront(rig.delegate.get());
    rig.delegate->setupStatusItem(front);

    FallbackMenuWindow *window = front->window();
    QVERIFY(window->isVisible());
    bool noted = false;
    for (QLabel *label : window->findChildren<QLabel *>())
        noted = noted || label->text() == FallbackMenuWindow::noTrayText();
    QVERIFY(noted);

    const QList<MenuEntry> &entries = rig.delegate->menuModel()->entries();
    // Row i of the window stands for entry i of the model, and it is visible exactly when that
    // entry is not hidden.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QWidget *row = window->widgetFor(int(i));
        QVERIFY(row);
        QCOMPARE(row->isVisibleTo(window), !entries[i].hidden);
    }
    // Choosing "Se connecter…" in the window runs the same action as in the tray menu.
    auto *auth = qobject_cast<QPushButton *>(window->widgetFor(7));
    QVERIFY(auth);
    QCOMPARE(auth->text(), u"Se connecter…"_qs);
    QVERIFY(!qobject_cast<QPushButton *>(window->widgetFor(4))->isEnabled());
    auth->click();
    QTRY_COMPARE(rig.signInShown, 1);

    // When a tray turns up later the menu moves there; the old front no longer drives it.
    auto *later = new FallbackStatusFront(rig.delegate.get());
    rig.delegate->setStatusFront(later);
    auto *laterAuth = qobject_cast<QPushButton *>(later->window()->widgetFor(7));
    QCOMPARE(laterAuth->text(), u"Se connecter…"_qs);
    laterAuth->click();
    QTRY_COMPARE(rig.signInShown, 2);
    auth->click();
    QCoreApplication::processEvents();
    QCOMPARE(rig.signInShown, 2);
}

// The first activation is not counted. Each activation that follows a deactivation emits
// aboutToOpen once, so the count goes 0, 1, 2.
void TestStartup::returningToTheFallbackWindowOpensTheMenu()
{
    FallbackMenuWindow window;
    QSignalSpy opened(&window, &FallbackMenuWindow::aboutToOpen);
    QEvent activate(QEvent::WindowActivate);
    QEvent deactivate(QEvent::WindowDeactivate);
    // Appearing at launch is not the user opening the menu.
    QCoreApplication::sendEvent(&window, &activate);
    QCOMPARE(opened.size(), 0);
    QCoreApplication::sendEvent(&window, &deactivate);
    QCoreApplication::sendEvent(&window, &activate);
    QCOMPARE(opened.size(), 1);
    QCoreApplication::sendEvent(&window, &deactivate);
    QCoreApplication::sendEvent(&window, &activate);
    QCOMPARE(opened.size(), 2);
}

// Rows are positions among the menu's actions; separators at 2, 6, 8 and 10 and the hidden row 3
// are left out. Row 7 reads as sign out because the model below is signed in.
void TestStartup::statusMenuToolTips_data()
{
    QTest::addColumn<int>("row"); // position in the status menu
    QTest::addColumn<QString>("toolTip");
    // Only the counts line explains itself; the other lines say all there is in their title.
    QTest::addRow("status line") << 0 << QString();
    QTest::addRow("counts line") << 1 << u"Cliquer pour actualiser"_qs;
    QTest::addRow("file import") << 4 << QString();
    QTest::addRow("DOI") << 5 << QString();
    QTest::addRow("sign out") << 7 << QString();
    QTest::addRow("contact") << 9 << QString();
    QTest::addRow("version") << 11 << QString();
    QTest::addRow("quit") << 12 << QString();
}

void TestStartup::statusMenuToolTips()
{
    QFETCH(int, row);
    QFETCH(QString, toolTip);
    StatusMenuModel model(u"1.0.0"_qs);
    // Signed in with a name and both counts, so the counts line at row 1 is visible.
    model.refresh({true, u"Camille Martin"_qs, 2, 12});
    QMenu menu;
    MenuRenderer renderer(&menu);
    renderer.render(model);
    menu.popup(QPoint(20, 20));
    // The menu must be exposed before actionGeometry gives usable positions.
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    QAction *action = menu.actions().at(row);
    QVERIFY(action->isVisible());
    const QPoint at = menu.actionGeometry(action).center();
    // A tooltip request at the centre of the action. An expected empty string means that no
    // tooltip may be showing.
    QHelpEvent help(QEvent::ToolTip, at, menu.mapToGlobal(at));
    QCoreApplication::sendEvent(&menu, &help);
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), toolTip);
    // Hiding the tooltip keeps it from carrying over into the next data row.
    QToolTip::hideText();
    menu.close();
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
