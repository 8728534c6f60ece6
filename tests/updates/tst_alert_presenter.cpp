/*
 * Drives the real Qt message-box presenter and the recording fake with alerts built by
 * UpdateAlerts. Each Qt test calls present(), waits for a visible QMessageBox among the top-level
 * widgets, and then either checks its title, text, icon and buttons or answers it by click, key or
 * close. It then checks the index passed to the callback. cleanup closes any box a test left open,
 * so the next test's shownBox() cannot pick up a stale one. The last test checks that the fake
 * hands out a queued answer once and then answers Download.
 */
#include "updates/QtAlertPresenter.h"
#include "updates/RecordingAlertPresenter.h"
#include "updates/UpdateAlerts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace veltrane;

// The real message boxes under the offscreen platform, answered by key and by click.
class TestAlertPresenter : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void offerIsAModalInformationBoxWithTwoButtons();
    void offerAnswers_data();
    void offerAnswers();
    void failureIsAWarningWithOneButton();
    void recordingPresenterTakesTheNextAnswerOnce();

private:
    static QMessageBox *shownBox();
};

// Returns the first visible message box among the top-level windows, or null. A box that has been
// closed but not yet deleted is skipped because it is no longer visible.
QMessageBox *TestAlertPresenter::shownBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

void TestAlertPresenter::cleanup()
{
    // Closes one box per pass until none is visible, so leftovers from a failed test are gone
    // before the next test starts.
    while (QMessageBox *box = shownBox())
        box->close();
}

void TestAlertPresenter::offerIsAModalInformationBoxWithTwoButtons()
{
    QtAlertPresenter presenter;
    const UpdateInfo info{QStringLiteral("3.0"), QStringLiteral("https://h/i"),
                          QStringLiteral("Notes")};
    // The callback is empty because this test only inspects the box and never answers it.
    presenter.present(UpdateAlerts::offer(info), {});
    // QTRY_VERIFY keeps processing events while it polls, so the box is found whether present()
    // shows it at once or on a later event.
    QTRY_VERIFY(shownBox());
    QMessageBox *box = shownBox();
    QCOMPARE(box->windowTitle(), QStringLiteral("Mise à jour disponible"));
    QCOMPARE(box->text(), QStringLiteral("VT Redezoduv Safari 3.0 est disponible.\n\nNotes"));
    QCOMPARE(box->icon(), QMessageBox::Information);
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
    QStringList titles;
    for (QAbstractButton *button : box->buttons())
        titles.append(button->text());
    QCOMPARE(titles.size(), 2);
    QVERIFY(titles.contains(QStringLiteral("Télécharger")));
    QVERIFY(titles.contains(QStringLiteral("Plus tard")));
    QCOMPARE(box->defaultButton()->text(), QStringLiteral("Télécharger"));
    QCOMPARE(box->escapeButton()->text(), QStringLiteral("Plus tard"));
}

void TestAlertPresenter::offerAnswers_data()
{
    QTest::addColumn<QString>("action"); // a button title, or a key
    QTest::addColumn<int>("answer");
    QTest::addRow("click Télécharger") << "Télécharger" << int(UpdateAlerts::Download);
    QTest::addRow("click Plus tard") << "Plus tard" << int(UpdateAlerts::Later);
    QTest::addRow("Return chooses the default") << "Return" << int(UpdateAlerts::Download);
    QTest::addRow("Escape is Plus tard") << "Escape" << int(UpdateAlerts::Later);
    // Closing the window without a button yields the same answer as Escape, which is Later.
    QTest::addRow("closing the window is Plus tard") << "close" << int(UpdateAlerts::Later);
}

void TestAlertPresenter::offerAnswers()
{
    QFETCH(QString, action);
    QFETCH(int, answer);
    QtAlertPresenter presenter;
    QList<int> answers;
    presenter.present(UpdateAlerts::offer({QStringLiteral("3.0"), QStringLiteral("u"), {}}),
                      [&answers](int chosen) { answers.append(chosen); });
    QTRY_VERIFY(shownBox());
    // A QPointer becomes null once the box is deleted, and the final check depends on that.
    QPointer<QMessageBox> box = shownBox();
    if (action == u"Return") {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (action == u"Escape") {
        QTest::keyClick(box, Qt::Key_Escape);
    } else if (action == u"close") {
        box->close();
    } else {
        // Clicks the button whose title equals the row's action.
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == action)
                QTest::mouseClick(button, Qt::LeftButton);
        }
    }
    // Exactly one answer must arrive, so a click must not also report the close that follows it.
    QTRY_COMPARE(answers, QList<int>{answer});
    QTRY_VERIFY(!box); // deleted once closed
}

void TestAlertPresenter::failureIsAWarningWithOneButton()
{
    QtAlertPresenter presenter;
    int answered = 0;
    presenter.present(UpdateAlerts::downloadFailure(QStringLiteral("Erreur HTTP 500")),
                      [&answered](int chosen) { answered += chosen == 0 ? 1 : 100; });
    QTRY_VERIFY(shownBox());
    QMessageBox *box = shownBox();
    QCOMPARE(box->windowTitle(), QStringLiteral("Échec du téléchargement"));
    QCOMPARE(box->text(), QStringLiteral("Erreur HTTP 500"));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    // The failure Alert declares no buttons (see the rules test), so this single default button
    // comes from the presenter.
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->defaultButton(), box->buttons().first());
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE(answered, 1);
}

void TestAlertPresenter::recordingPresenterTakesTheNextAnswerOnce()
{
    RecordingAlertPresenter presenter;
    QList<int> answers;
    const auto record = [&answers](int chosen) { answers.append(chosen); };
    // The queued answer serves only the next present(); the 3.1 offer then gets Download.
    presenter.setNextAnswer(UpdateAlerts::Later);
    presenter.present(UpdateAlerts::offer({QStringLiteral("3.0"), QStringLiteral("u"), {}}), record);
    presenter.present(UpdateAlerts::offer({QStringLiteral("3.1"), QStringLiteral("u"), {}}), record);
    // Alerts presented without a callback are still recorded, which makes three in all.
    presenter.present(UpdateAlerts::downloadFailure(QStringLiteral("x")), {});
    QCOMPARE(answers, (QList<int>{UpdateAlerts::Later, UpdateAlerts::Download}));
    QCOMPARE(presenter.alerts().size(), 3);
    QCOMPARE(presenter.alerts().at(1).text, QStringLiteral("VT Redezoduv Safari 3.1 est disponible."));
}

QTEST_MAIN(TestAlertPresenter)
#include "tst_alert_presenter.moc"
