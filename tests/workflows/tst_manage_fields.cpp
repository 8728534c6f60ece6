// The copy-identifier and note piece of a saved reference, against the stand-in service: the
// copied text, the two feedback timers on a clock moved by hand, the note sent as typed, and
// a failed save that hides the feedback of an earlier one.
#include "DOIImportTestSupport.h"
#include "StandinProcess.h"
#include "WindowsTestSupport.h"

#include "platform/RecordingSoundCue.h"
#include "windows/HeadingLabel.h"
#include "workflows/shared/FeedbackTimers.h"
#include "workflows/shared/ManageFieldsModel.h"
#include "workflows/shared/ManageFieldsView.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace veltrane;
using namespace std::chrono_literals;

namespace {

// Collects the text of every HeadingLabel found under the view, in the order findChildren returns
// them. Tests compare this list to learn which section titles the panel built.
QStringList headings(const QWidget &view)
{
    QStringList texts;
    for (HeadingLabel *heading : view.findChildren<HeadingLabel *>())
        texts.append(heading->text());
    return texts;
}

} // namespace

// Every test uses one service process and one signed-in service, both set up once in initTestCase,
// and builds its own ManageFieldsView on m_idRef. The sound recorder and the hand-driven timers
// are shared by all tests, so tests that check played cues clear m_sound first.
class TestManageFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void identifierPart_data();
    void identifierPart();
    void copyPutsTheBracketedIdentifier();
    void eachCopyHasItsOwnTimer();
    void noteSentExactlyAsTyped_data();
    void noteSentExactlyAsTyped();
    void failedSaveHidesEarlierFeedback();

private:
    // Bundles the shared service, sound recorder and manual timers for a panel. The third slot is
    // passed as null, as it is for every view built in these tests.
    PanelServices services() { return {m_service.get(), &m_sound, nullptr, &m_timers}; }
    bool signIn(VeltraService *service);
    // The identifier of the reference the demo account holds from the start.
    qint64 savedIdRef(VeltraService *service);

    // Owns the service process started once in initTestCase. m_service points at its URL and is
    // signed in to the demo account before any test runs.
    std::unique_ptr<test::StandinProcess> m_standin;
    std::unique_ptr<VeltraService> m_service;
    RecordingSoundCue m_sound;
    // Time on these timers moves only when a test calls advance, so feedback durations are checked
    // to the millisecond without any real waiting.
    ManualFeedbackTimers m_timers;
    // Stays 0 if the lookup fails, and initTestCase rejects that value.
    qint64 m_idRef = 0;
};

void TestManageFields::initTestCase()
{
    test::isolatePreferences();
    m_standin = std::make_unique<test::StandinProcess>();
    QString error;
    // If the process cannot start, the error text it filled in becomes the failure message.
    QVERIFY2(m_standin->start({}, &error), qPrintable(error));
    m_service = test::serviceAt(m_standin->url());
    QVERIFY(signIn(m_service.get()));
    m_idRef = savedIdRef(m_service.get());
    QVERIFY(m_idRef > 0);
}

qint64 TestManageFields::savedIdRef(VeltraService *service)
{
    // checkDuplicate on the demo account's saved DOI yields an optional id. Both a request error
    // and an absent match map to 0, which the m_idRef > 0 check in initTestCase turns into a
    // failed setup.
    const auto found = test::run(service->checkDuplicate(test::demoSavedDoi));
    return found.error ? 0 : found.value->value_or(0);
}

bool TestManageFields::signIn(VeltraService *service)
{
    return test::signInAsDemo(*service);
}

// Only an identifier with text shows the identifier section. An empty string and an absent
// optional both hide it, just as if there were no identifier at all.
void TestManageFields::identifierPart_data()
{
    QTest::addColumn<std::optional<QString>>("ident");
    QTest::addColumn<bool>("shown");
    QTest::addRow("identifier") << std::optional<QString>(QStringLiteral("Martin2021a")) << true;
    QTest::addRow("empty identifier") << std::optional<QString>(QString()) << false;
    QTest::addRow("no identifier") << std::optional<QString>() << false;
}

void TestManageFields::identifierPart()
{
    QFETCH(std::optional<QString>, ident);
    QFETCH(bool, shown);
    // The view is built but never shown, so these checks read only the state set up at
    // construction: which widgets exist, their texts and their hidden flags.
    ManageFieldsView view(m_idRef, ident, services());
    // copyButton is null when no identifier part was built, so its presence alone tells which case
    // ran.
    QCOMPARE(view.copyButton() != nullptr, shown);
    const QStringList expectedHeadings =
        shown ? QStringList{QStringLiteral("Identifiant"), QStringLiteral("Note")}
              : QStringList{QStringLiteral("Note")};
    QCOMPARE(headings(view), expectedHeadings);
    QCOMPARE(view.noteEditor()->accessibleName(),
             QStringLiteral("Note personnelle sur cette référence"));
    QCOMPARE(view.noteEditor()->height(), 80);
    QCOMPARE(view.saveNoteButton()->text(), QStringLiteral("Enregistrer la note"));
    QCOMPARE(view.saveNoteButton()->accessibleName(), QStringLiteral("Enregistrer la note"));
    // Saving is allowed from the start, even though the note is still empty.
    QVERIFY(view.saveNoteButton()->isEnabled());
    QVERIFY(view.noteSavedLabel()->isHidden());
    if (shown) {
        QCOMPARE(view.copyButton()->text(), QStringLiteral("[Martin2021a]"));
        QCOMPARE(view.copyButton()->accessibleName(),
                 QStringLiteral("Copier l'identifiant Martin2021a"));
        QVERIFY(view.copiedLabel()->isHidden());
    }
}

void TestManageFields::copyPutsTheBracketedIdentifier()
{
    m_sound.clear();
    // Seeds the clipboard with other text, so the comparison below proves the click replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    ManageFieldsView view(m_idRef, QStringLiteral("Dupré 2019"), services());
    view.show();
    QTest::mouseClick(view.copyButton(), Qt::LeftButton);
    // The copied text is the identifier in square brackets, the same as the button's label, with
    // spaces and accented letters kept.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("[Dupré 2019]"));
    QCOMPARE(m_sound.played(), QStringList{QStringLiteral("Son_Copier")});
    QVERIFY(view.copiedLabel()->isVisible());
    QCOMPARE(view.copiedLabel()->text(), QStringLiteral("✓ Copié"));
}

// Traced on the manual clock, each copy runs its own 2000 ms timer. The first copy (t=0) ends at
// 2000 and the second (t=1500) ends at 3500. At 1999 the label is still visible, and at 2000 the
// first timer hides it, though the second copy is only 500 ms old. At 3500 the second timer finds
// nothing left to hide.
void TestManageFields::eachCopyHasItsOwnTimer()
{
    ManageFieldsView view(m_idRef, QStringLiteral("X"), services());
    view.show();
    view.copyIdent();
    m_timers.advance(1500ms);
    view.copyIdent();
    QVERIFY(view.copiedLabel()->isVisible());
    // The first copy's timer ends the feedback, half a second after the second copy.
    m_timers.advance(499ms);
    QVERIFY(view.copiedLabel()->isVisible());
    m_timers.advance(1ms);
    QVERIFY(view.copiedLabel()->isHidden());
    // The model's copied flag is cleared together with the label, not only the widget.
    QVERIFY(!view.model().copied());
    m_timers.advance(1500ms);
    QVERIFY(view.copiedLabel()->isHidden());
    // No timer is left waiting, so both copies' timers have fired.
    QCOMPARE(m_timers.pendingCount(), 0u);
}

// Covers leading and trailing whitespace, blank lines, an empty note and characters with meaning
// in a form body. Each must reach the server unchanged.
void TestManageFields::noteSentExactlyAsTyped_data()
{
    QTest::addColumn<QString>("note");
    QTest::addRow("plain") << QStringLiteral("À relire");
    QTest::addRow("spaces and line breaks") << QStringLiteral("  lu en 2021\n\nà citer  ");
    QTest::addRow("empty") << QString();
    QTest::addRow("form characters") << QStringLiteral("a&b=c+d%20");
}

void TestManageFields::noteSentExactlyAsTyped()
{
    QFETCH(QString, note);
    m_sound.clear();
    ManageFieldsView view(m_idRef, std::nullopt, services());
    view.show();
    view.noteEditor()->setPlainText(note);
    // Earlier data rows have already posted to the same endpoint on the shared process. The count
    // taken here lets the check below require exactly one more request.
    const qsizetype before =
        test::requestsTo(m_standin->requests(), QStringLiteral("VTReferenceNoteMaj.php")).size();
    QTest::mouseClick(view.saveNoteButton(), Qt::LeftButton);
    // The save is a real network round trip, so the test waits up to 15 seconds for the
    // confirmation.
    QTRY_VERIFY_WITH_TIMEOUT(view.noteSavedLabel()->isVisible(), 15000);
    QCOMPARE(view.noteSavedLabel()->text(), QStringLiteral("✓ Enregistrée"));
    QCOMPARE(m_sound.played(), QStringList{QStringLiteral("Son_Validation")});
    const QStringList sent =
        test::requestsTo(m_standin->requests(), QStringLiteral("VTReferenceNoteMaj.php"));
    QCOMPARE(sent.size(), before + 1);
    // The last request body must be the reference id plus the form encoding of exactly the typed
    // text. No trimming or other change is made before encoding.
    QCOMPARE(
        sent.last(),
        QStringLiteral("IdRef=%1&Note=%2").arg(m_idRef).arg(QString::fromLatin1(formEncode(note))));
    // The editor keeps the note after a successful save.
    QCOMPARE(view.noteEditor()->toPlainText(), note);

    // The saved feedback lasts 2000 ms on the manual clock: still visible at 1999 ms and hidden at
    // exactly 2000 ms.
    m_timers.advance(1999ms);
    QVERIFY(view.noteSavedLabel()->isVisible());
    m_timers.advance(1ms);
    QVERIFY(view.noteSavedLabel()->isHidden());
}

// Starts its own process and service, so stopping them mid-test leaves the shared ones running for
// the other tests.
void TestManageFields::failedSaveHidesEarlierFeedback()
{
    auto standin = std::make_unique<test::StandinProcess>();
    QString error;
    QVERIFY2(standin->start({}, &error), qPrintable(error));
    auto service = test::serviceAt(standin->url());
    QVERIFY(signIn(service.get()));
    const qint64 idRef = savedIdRef(service.get());
    m_sound.clear();
    // Uses the local service but the shared sound recorder and timers, so cues and timers are
    // checked as in the other tests.
    ManageFieldsView view(idRef, std::nullopt, {service.get(), &m_sound, nullptr, &m_timers});
    view.show();
    view.noteEditor()->setPlainText(QStringLiteral("première"));
    // This first save succeeds and starts a 2000 ms feedback timer. The clock is not advanced
    // before the second save.
    view.saveNote();
    QTRY_VERIFY_WITH_TIMEOUT(view.noteSavedLabel()->isVisible(), 15000);

    // The service is gone before the second save: the request fails in transport.
    standin.reset();
    view.noteEditor()->setPlainText(QStringLiteral("seconde"));
    view.saveNote();
    // The failed save hides the label the first success left visible, without waiting for that
    // success's timer.
    QTRY_VERIFY_WITH_TIMEOUT(view.noteSavedLabel()->isHidden(), 15000);
    QVERIFY(!view.model().noteSaved());
    // No message, no second cue; the note stays for another try.
    QCOMPARE(m_sound.played(), QStringList{QStringLiteral("Son_Validation")});
    QCOMPARE(view.noteEditor()->toPlainText(), QStringLiteral("seconde"));
    // The first save's timer still ends later without showing anything again.
    m_timers.advance(2000ms);
    QVERIFY(view.noteSavedLabel()->isHidden());
}

QTEST_MAIN(TestManageFields)
#include "tst_manage_fields.moc"
