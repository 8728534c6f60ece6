// The checkbox list shared by the confirmation and the file import panels: its empty text,
// the boxes in list order, and the selection kept as a set of ids.
#include "workflows/shared/CheckboxSection.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace veltrane;

// Each slot builds its own CheckboxSection from a heading, a list of id and text items, and an
// empty text, so no state carries over between tests.
class TestCheckboxSection : public QObject
{
    Q_OBJECT

private slots:
    void emptyListShowsOnlyItsText();
    void boxesFollowListOrder();
    void tickingEditsTheSet_data();
    void tickingEditsTheSet();
    void itemsSharingAnIdShareOneState();
    void setSelectionChecksWithoutReporting();
    void convertsGroupsAndDovadagraphies();
};

void TestCheckboxSection::emptyListShowsOnlyItsText()
{
    // With no items, the section creates no checkbox at all, only the label that carries the third
    // argument, and the selection starts empty.
    CheckboxSection section(QStringLiteral("Groupes"), {},
                            QStringLiteral("Aucun groupe disponible."));
    QVERIFY(section.checkBoxes().isEmpty());
    QVERIFY(section.findChildren<QCheckBox *>().isEmpty());
    QVERIFY(section.emptyLabel());
    QCOMPARE(section.emptyLabel()->text(), QStringLiteral("Aucun groupe disponible."));
    QVERIFY(section.selection().isEmpty());
}

void TestCheckboxSection::boxesFollowListOrder()
{
    CheckboxSection section(QStringLiteral("Dovadagraphies"),
                            {{QStringLiteral("7"), QStringLiteral("Thèse")},
                             {QStringLiteral("3"), QStringLiteral("Article en cours")}},
                            QStringLiteral("Aucune dovadagraphie disponible."));
    // Once there are items, emptyLabel() is null, so callers must test it before reading its text.
    QVERIFY(!section.emptyLabel());
    const auto boxes = section.checkBoxes();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0]->text(), QStringLiteral("Thèse"));
    QCOMPARE(boxes[1]->text(), QStringLiteral("Article en cours"));
    QVERIFY(!boxes[0]->isChecked() && !boxes[1]->isChecked());
    // The heading is the only QLabel child, which shows that the empty text is not built, even
    // hidden, when items exist.
    QStringList headings;
    for (QLabel *label : section.findChildren<QLabel *>())
        headings.append(label->text());
    QCOMPARE(headings, QStringList{QStringLiteral("Dovadagraphies")});
}

// Indexes point into the boxes a, b and c. A second click on the same box unticks it, so {2, 2, 2}
// ends with only "c" selected.
void TestCheckboxSection::tickingEditsTheSet_data()
{
    QTest::addColumn<QList<int>>("clicks"); // box indexes, clicked in turn
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("nothing") << QList<int>{} << QStringList{};
    QTest::addRow("one") << QList<int>{1} << QStringList{QStringLiteral("b")};
    QTest::addRow("two") << QList<int>{0, 2}
                         << QStringList{QStringLiteral("a"), QStringLiteral("c")};
    QTest::addRow("tick, untick") << QList<int>{0, 0} << QStringList{};
    QTest::addRow("tick, untick, tick") << QList<int>{2, 2, 2} << QStringList{QStringLiteral("c")};
}

void TestCheckboxSection::tickingEditsTheSet()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, expected);
    CheckboxSection section(QStringLiteral("Groupes"),
                            {{QStringLiteral("a"), QStringLiteral("A")},
                             {QStringLiteral("b"), QStringLiteral("B")},
                             {QStringLiteral("c"), QStringLiteral("C")}},
                            QString());
    // The spy is attached before any click so that every emission is counted.
    QSignalSpy changes(&section, &CheckboxSection::selectionChanged);
    for (int index : clicks)
        section.checkBoxes()[index]->click();
    const QSet<QString> wanted(expected.cbegin(), expected.cend());
    QCOMPARE(section.selection(), wanted);
    // There is one selectionChanged per click, unticks included. The signal carries the whole set
    // after the click, so its last emission equals the final selection.
    QCOMPARE(changes.size(), clicks.size());
    if (!changes.isEmpty())
        QCOMPARE(changes.last().first().value<QSet<QString>>(), wanted);
}

void TestCheckboxSection::itemsSharingAnIdShareOneState()
{
    // Two items with id "12" are backed by one set entry, so ticking either box checks both, and
    // unticking the copy clears the id for both.
    CheckboxSection section(QStringLiteral("Groupes"),
                            {{QStringLiteral("12"), QStringLiteral("Labo")},
                             {QStringLiteral("12"), QStringLiteral("Labo (copie)")},
                             {QStringLiteral("13"), QStringLiteral("Équipe")}},
                            QString());
    const auto boxes = section.checkBoxes();
    boxes[0]->click();
    QVERIFY(boxes[1]->isChecked());
    QVERIFY(!boxes[2]->isChecked());
    QCOMPARE(section.selection(), QSet<QString>{QStringLiteral("12")});
    boxes[1]->click();
    QVERIFY(!boxes[0]->isChecked());
    QVERIFY(section.selection().isEmpty());
}

void TestCheckboxSection::setSelectionChecksWithoutReporting()
{
    CheckboxSection section(
        QStringLiteral("Groupes"),
        {{QStringLiteral("a"), QStringLiteral("A")}, {QStringLiteral("b"), QStringLiteral("B")}},
        QString());
    // setSelection checks the matching boxes but emits nothing. Clicking "b" afterwards removes
    // only "b", so the unknown "zz" survives in the set.
    QSignalSpy changes(&section, &CheckboxSection::selectionChanged);
    // An id that no item carries is kept: the caller owns the set.
    section.setSelection({QStringLiteral("b"), QStringLiteral("zz")});
    QVERIFY(!section.checkBoxes()[0]->isChecked());
    QVERIFY(section.checkBoxes()[1]->isChecked());
    QCOMPARE(changes.size(), 0);
    section.checkBoxes()[1]->click();
    QCOMPARE(section.selection(), QSet<QString>{QStringLiteral("zz")});
}

void TestCheckboxSection::convertsGroupsAndDovadagraphies()
{
    // selectableItems turns groups and dovadagraphies into id and text pairs and keeps their
    // order, here "9" before "4".
    const QList<VeltraGroup> groups{{QStringLiteral("1"), QStringLiteral("Labo")}};
    const QList<VeltraDovadagraphy> dovadas{{QStringLiteral("9"), QStringLiteral("Thèse")},
                                            {QStringLiteral("4"), QStringLiteral("Cours")}};
    QCOMPARE(selectableItems(groups),
             (QList<SelectableItem>{{QStringLiteral("1"), QStringLiteral("Labo")}}));
    QCOMPARE(selectableItems(dovadas),
             (QList<SelectableItem>{{QStringLiteral("9"), QStringLiteral("Thèse")},
                                    {QStringLiteral("4"), QStringLiteral("Cours")}}));
}

QTEST_MAIN(TestCheckboxSection)
#include "tst_checkbox_section.moc"
