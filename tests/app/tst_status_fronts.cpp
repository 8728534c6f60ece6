// The two fronts of the status menu as a user meets them: the window where there is no tray
// (its layout and focus as the login state changes), the tray menu's keys, the move between
// tray and window when the tray comes and goes, and the tray item's first showing.
#include "AppTestSupport.h"

#include "app/FallbackMenuWindow.h"
#include "app/MenuRenderer.h"
#include "app/StatusFrontSwitcher.h"
#include "app/TrayStatusFront.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;
using Role = MenuEntry::Role;

namespace {

const LoginSnapshot signedOut{false, std::nullopt, std::nullopt, std::nullopt};
const LoginSnapshot signedIn{true, QStringLiteral("Camille Dupont-Martin de la Fontaine"), 1234, 56};

StatusMenuModel modelFor(const LoginSnapshot &login)
{
    StatusMenuModel model(QStringLiteral("1.0.0"));
    model.refresh(login);
    return model;
}

qsizetype indexOf(const StatusMenuModel &model, Role role)
{
    const QList<MenuEntry> &entries = model.entries();
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].role == role)
            return i;
    return -1;
}

// A front that only counts what it was asked, for the switcher.
class CountingFront final : public StatusFront
{
public:
    using StatusFront::StatusFront;
    void render(const StatusMenuModel &) override { ++renders; }
    void presentRunning() override {}
    int renders = 0;
};

QStringList g_messages;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages.append(text);
}

} // namespace

class TestStatusFronts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void windowFitsItsContentAfterSignIn();
    void focusNeverRestsOnSignOut();
    void quitKeyWorksInTheOpenMenu();
    void menuMovesBetweenTrayAndWindow();
    void trayItemHasAnIconBeforeItShows();

private:
    QTemporaryDir m_config;
};

void TestStatusFronts::initTestCase()
{
    isolatePreferences(m_config);
}

void TestStatusFronts::windowFitsItsContentAfterSignIn()
{
    FallbackMenuWindow window;
    window.render(modelFor(signedOut));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.render(modelFor(signedIn));
    QLabel *note = window.note();
    QVERIFY(note);
    // The whole note is readable and every line has the room it asks for.
    QTRY_VERIFY(note->height() >= note->heightForWidth(note->width()));
    QVERIFY(window.height() >= window.heightForWidth(window.width()));
    for (QPushButton *row : window.findChildren<QPushButton *>())
        if (row->isVisible())
            QVERIFY2(row->height() >= row->minimumSizeHint().height(), qPrintable(row->text()));
}

void TestStatusFronts::focusNeverRestsOnSignOut()
{
    FallbackMenuWindow window;
    QSignalSpy chosen(&window, &FallbackMenuWindow::chosen);
    const StatusMenuModel out = modelFor(signedOut);
    window.render(out);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QWidget *auth = window.widgetFor(int(indexOf(out, Role::Auth)));
    auth->setFocus();
    QTRY_VERIFY(auth->hasFocus());

    // The sign-in panel signed the user in; the line under the focus became "Se déconnecter".
    window.render(modelFor(signedIn));
    QVERIFY(!auth->hasFocus());
    QWidget *focused = QApplication::focusWidget();
    QVERIFY(focused);
    QTest::keyClick(focused, Qt::Key_Space);
    QTest::keyClick(focused, Qt::Key_Return);
    for (const QList<QVariant> &call : chosen)
        QVERIFY(call.at(0).value<Role>() != Role::Auth);
}

void TestStatusFronts::quitKeyWorksInTheOpenMenu()
{
    QMenu menu;
    MenuRenderer renderer(&menu);
    QSignalSpy chosen(&renderer, &MenuRenderer::chosen);
    renderer.render(modelFor(signedIn));
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    QTest::keyClick(&menu, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).value<Role>(), Role::Quit);
    QTRY_VERIFY(!menu.isVisible());
    // Plain Q is not the quit key.
    menu.popup(QPoint(10, 10));
    QTest::keyClick(&menu, Qt::Key_Q);
    QCOMPARE(chosen.size(), 1);
}

void TestStatusFronts::menuMovesBetweenTrayAndWindow()
{
    const auto service = unreachableService();
    DelegateRig rig(service.get());
    rig.delegate->setupStatusItem(nullptr);

    bool tray = true;
    int trays = 0;
    int windows = 0;
    StatusFrontSwitcher::Desktop desktop{
        [&] { return tray; },
        [&](QObject *parent) -> StatusFront * {
            ++trays;
            return new CountingFront(parent);
        },
        [&](QObject *parent) -> StatusFront * {
            ++windows;
            return new CountingFront(parent);
        }};
    StatusFrontSwitcher switcher(*rig.delegate, desktop);
    rig.delegate->setStatusFront(switcher.start());
    QVERIFY(switcher.usesTray());

    switcher.check(); // nothing changed
    QCOMPARE(trays, 1);
    QCOMPARE(windows, 0);

    tray = false; // the panel restarts
    switcher.check();
    QVERIFY(!switcher.usesTray());
    QCOMPARE(windows, 1);
    auto *window = static_cast<CountingFront *>(switcher.current());
    QCOMPARE(window->renders, 1); // the window shows the menu at once

    tray = true; // and comes back
    switcher.check();
    QVERIFY(switcher.usesTray());
    QCOMPARE(trays, 2);
    QPointer<StatusFront> old = window;
    QTRY_VERIFY(old.isNull());
}

void TestStatusFronts::trayItemHasAnIconBeforeItShows()
{
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    {
        TrayStatusFront front;
        QVERIFY(!front.trayIcon()->icon().isNull());
        // The shell shows the item with the model it has just made, before the first refresh
        // has chosen an icon.
        front.render(StatusMenuModel(QStringLiteral("1.0.0")));
        front.render(modelFor(signedIn));
    }
    qInstallMessageHandler(previous);
    for (const QString &message : std::as_const(g_messages))
        QVERIFY2(!message.contains(QLatin1String("No Icon set")), qPrintable(message));
}

QTEST_MAIN(TestStatusFronts)
#include "tst_status_fronts.moc"
