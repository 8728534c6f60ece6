// The panel window and its manager: Escape, Return and the default action, replacement of one
// panel by another, the close action handed to panels.
#include "WindowsTestSupport.h"

#include "platform/AppIdentity.h"
#include "windows/ClosableWindow.h"
#include "windows/ImportWindowManager.h"
#include "windows/WindowDefaultAction.h"

#include <veltrane/BuildConfig.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace veltrane;
using Policy = ImportWindowManager::ActivationPolicy;

namespace {

// A panel with a text field, an optional registered default action and a cancel button of its
// own; it counts what happened to it.
struct TestPanel : QWidget
{
    // Builds the field and an Annuler button, counts clicks and the field's own Return presses,
    // and registers a default action only when asked, so tests can tell which receiver a key
    // reached.
    explicit TestPanel(bool registersDefaultAction)
    {
        auto *layout = new QVBoxLayout(this);
        field = new QLineEdit;
        layout->addWidget(field);
        auto *cancel = new QPushButton(QStringLiteral("Annuler"));
        layout->addWidget(cancel);
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { ++cancelled; });
        QObject::connect(field, &QLineEdit::returnPressed, this, [this] { ++fieldReturns; });
        if (registersDefaultAction)
            windowDefaultAction(this, [this] { ++defaultActions; });
    }

    // Counters the tests read: default actions run, Return presses the field itself saw, and
    // Annuler clicks.
    QLineEdit *field = nullptr;
    int defaultActions = 0;
    int fieldReturns = 0;
    int cancelled = 0;
};

// A key goes to the focused widget first, as the keyboard would send it.
void pressReturn(QWidget *window)
{
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Return);
}

// Closes whatever panel is current before presenting the new one, then focuses its field so keys
// go there first.
TestPanel *presentPanel(ImportWindowManager &manager, bool registersDefaultAction = true)
{
    auto *panel = new TestPanel(registersDefaultAction);
    manager.closeCurrent();
    manager.present(panel);
    panel->field->setFocus();
    return panel;
}

} // namespace

// Each test builds its own ImportWindowManager, so no manager carries over from one test to the
// next.
class TestWindowsPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowParameters();
    void escapeClosesTheWindow_data();
    void escapeClosesTheWindow();
    void returnKeys_data();
    void returnKeys();
    void returnWithoutDefaultActionGoesToTheField();
    void defaultActionFollowsTheShownContent();
    void newPanelReplacesTheCurrentOne();
    void closeActionClosesWhateverWindowIsCurrent();
    void closeActionOutlivesItsManager();
};

// Preferences go to a folder of this process before any window code reads them.
void TestWindowsPanels::initTestCase()
{
    test::isolatePreferences();
}

void TestWindowsPanels::windowParameters()
{
    // An empty string and no version both give the name followed by the dash, with nothing after
    // it.
    QCOMPARE(AppIdentity::nameWithVersion(QString()), QStringLiteral("VT Redezoduv Safari —"));
    QCOMPARE(AppIdentity::nameWithVersion(std::nullopt), QStringLiteral("VT Redezoduv Safari —"));
    ImportWindowManager manager;
    presentPanel(manager);
    ClosableWindow *window = manager.window();
    QVERIFY(window);
    // The title carries the project version from the build configuration.
    QCOMPARE(window->windowTitle(),
             QStringLiteral("VT Redezoduv Safari ") + QString::fromUtf8(build::ProjectVersion));
    // Kept on top and closable, but with no minimize button.
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
    // At least 400 by 340.
    QVERIFY(window->width() >= 400 && window->height() >= 340);
    QVERIFY(window->isVisible());
    QCOMPARE(manager.activationPolicy(), Policy::regular);
    // The delayed activation makes the new window the active one.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

void TestWindowsPanels::escapeClosesTheWindow_data()
{
    // Escape is sent either to the focused field or to the window itself.
    QTest::addColumn<bool>("fromField");
    QTest::addRow("in the focused field") << true;
    QTest::addRow("on the window") << false;
}

void TestWindowsPanels::escapeClosesTheWindow()
{
    QFETCH(bool, fromField);
    ImportWindowManager manager;
    TestPanel *panel = presentPanel(manager);
    ClosableWindow *window = manager.window();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QSignalSpy policy(&manager, &ImportWindowManager::activationPolicyChanged);
    // The spies are armed before the key, to catch the policy change and to confirm the
    // application gets no last-window signal.
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);

    // The cast gives both branches of the conditional one type.
    QTest::keyClick(fromField ? static_cast<QWidget *>(panel->field) : window, Qt::Key_Escape);

    QVERIFY(!window->isVisible());
    // Escape closes the window without clicking the panel's Annuler button or running its default
    // action.
    QCOMPARE(panel->cancelled, 0);
    QCOMPARE(panel->defaultActions, 0);
    QCOMPARE(policy.count(), 1);
    // The single change goes to accessory.
    QCOMPARE(policy.first().first().value<Policy>(), Policy::accessory);
    // The closed window stays with the manager until the next panel; the app keeps running.
    QCOMPARE(manager.window(), window);
    QCOMPARE(lastWindowClosed.count(), 0);
}

void TestWindowsPanels::returnKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("expectedActions");
    // Only plain Return is expected to run the default action; any modifier, keypad Enter or
    // another key runs none.
    QTest::addRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
    QTest::addRow("Shift-Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << 0;
    QTest::addRow("Ctrl-Return") << int(Qt::Key_Return)
                                 << Qt::KeyboardModifiers(Qt::ControlModifier) << 0;
    QTest::addRow("Alt-Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier)
                                << 0;
    QTest::addRow("Meta-Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::MetaModifier)
                                 << 0;
    QTest::addRow("keypad Enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                  << 0;
    QTest::addRow("another key") << int(Qt::Key_A) << Qt::KeyboardModifiers() << 0;
}

void TestWindowsPanels::returnKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, expectedActions);
    ImportWindowManager manager;
    TestPanel *panel = presentPanel(manager);
    QVERIFY(QTest::qWaitForWindowActive(manager.window()));
    // The field must hold focus so the key travels the same way as a typed one.
    QCOMPARE(QApplication::focusWidget(), panel->field);

    QTest::keyClick(panel->field, Qt::Key(key), modifiers);
    QCOMPARE(panel->defaultActions, expectedActions);
    if (expectedActions) {
        // The window takes plain Return before the field, and the action stays registered.
        QCOMPARE(panel->fieldReturns, 0);
        QTest::keyClick(panel->field, Qt::Key(key), modifiers);
        QCOMPARE(panel->defaultActions, 2);
    }
    QVERIFY(manager.window()->isVisible());
}

void TestWindowsPanels::returnWithoutDefaultActionGoesToTheField()
{
    ImportWindowManager manager;
    TestPanel *panel = presentPanel(manager, false);
    QVERIFY(QTest::qWaitForWindowActive(manager.window()));
    QTest::keyClick(panel->field, Qt::Key_Return);
    QCOMPARE(panel->fieldReturns, 1);
    // A panel that registers nothing leaves the manager with no default action, and the field gets
    // Return itself.
    QVERIFY(!manager.defaultAction());
    QVERIFY(manager.window()->isVisible());
}

void TestWindowsPanels::defaultActionFollowsTheShownContent()
{
    // A panel that moves from one phase to the next hides the piece that registered the
    // action; Return then does nothing more.
    ImportWindowManager manager;
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    auto *phase = new QLineEdit;
    layout->addWidget(phase);
    int actions = 0;
    // The action is registered on the inner field, not on the panel, so that field's visibility
    // decides whether it counts.
    windowDefaultAction(phase, [&actions] { ++actions; });
    manager.present(panel);
    QVERIFY(QTest::qWaitForWindowActive(manager.window()));
    QVERIFY(manager.defaultAction());

    pressReturn(manager.window());
    QCOMPARE(actions, 1);
    phase->hide();
    // Hidden, the registration no longer counts; shown again, it does.
    QVERIFY(!manager.defaultAction());
    pressReturn(manager.window());
    QCOMPARE(actions, 1);
    phase->show();
    pressReturn(manager.window());
    QCOMPARE(actions, 2);
    // Deleting the registering widget removes the action for good.
    delete phase;
    QVERIFY(!manager.defaultAction());
}

void TestWindowsPanels::newPanelReplacesTheCurrentOne()
{
    ImportWindowManager manager;
    // The spy is armed before the first panel, so all three policy changes are recorded.
    QSignalSpy policy(&manager, &ImportWindowManager::activationPolicyChanged);
    QPointer<TestPanel> first = presentPanel(manager);
    QPointer<ClosableWindow> firstWindow = manager.window();
    QVERIFY(QTest::qWaitForWindowActive(firstWindow));

    TestPanel *second = presentPanel(manager);
    QVERIFY(manager.window() != firstWindow);
    QVERIFY(manager.window()->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(manager.window()));
    // The first window may go away only once control returns to the event loop, so poll; by then
    // its panel is gone too.
    QTRY_VERIFY(firstWindow.isNull());
    QVERIFY(first.isNull());

    // Front, back to the tray as the first window closes, front again with the second.
    QList<Policy> seen;
    for (const auto &arguments : std::as_const(policy))
        seen << arguments.first().value<Policy>();
    QCOMPARE(seen, (QList<Policy>{Policy::regular, Policy::accessory, Policy::regular}));

    // The new panel's registration is the one Return runs.
    QTest::keyClick(second->field, Qt::Key_Return);
    QCOMPARE(second->defaultActions, 1);
    // Exactly one ClosableWindow among the top-level widgets may be visible.
    int visible = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        visible += qobject_cast<ClosableWindow *>(widget) && widget->isVisible() ? 1 : 0;
    QCOMPARE(visible, 1);
}

void TestWindowsPanels::closeActionClosesWhateverWindowIsCurrent()
{
    ImportWindowManager manager;
    // The action is taken before any panel exists, yet it acts on whichever window is current when
    // it is called.
    const ImportWindowManager::Action firstPanelsClose = manager.closeAction();
    presentPanel(manager);
    presentPanel(manager);
    ClosableWindow *current = manager.window();
    QVERIFY(current->isVisible());

    firstPanelsClose();
    QVERIFY(!current->isVisible());
    QCOMPARE(manager.activationPolicy(), Policy::accessory);
    firstPanelsClose(); // nothing left to close
    // The hidden window stays with the manager.
    QCOMPARE(manager.window(), current);
}

void TestWindowsPanels::closeActionOutlivesItsManager()
{
    // Declared outside the block so the action outlives the manager built inside it.
    ImportWindowManager::Action close;
    {
        ImportWindowManager manager;
        close = manager.closeAction();
        presentPanel(manager);
    }
    close(); // the manager and its window are gone: nothing happens
}

QTEST_MAIN(TestWindowsPanels)
#include "tst_windows_panels.moc"
