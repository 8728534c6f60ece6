/*
 * Checks that StatusMenuModel::refresh turns a login snapshot into the thirteen menu entries and
 * the tray icon. The snapshot holds a login flag, an optional name and two optional counts.
 * expectedEntries builds the full wanted list from the few values that change between states, and
 * each data row supplies those values along with the icon name and tooltip. The rows cover signed
 * out with stale data, names that are missing or empty, singular and plural counts, counts where
 * only one is known, and versions that are missing or empty. A separate test checks that hiding
 * the counts line keeps its last title.
 */
#include "app/StatusMenuModel.h"

#include <QTest>

using namespace veltrane;
using Role = MenuEntry::Role;

// QTest columns and QFETCH need these optional types registered as metatypes.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The thirteen entries as they must read for one state; everything not passed is the same
// in every state.
QList<MenuEntry> expectedEntries(const QString &status, const QString &counts, bool countsHidden,
                                 bool panelsEnabled, const QString &auth, const QString &version)
{
    // Entries built this way are enabled and shown unless told otherwise; toolTip and keySequence
    // stay at their defaults except where set below.
    auto e = [](Role role, QString title, bool enabled = true, bool hidden = false) {
        MenuEntry m;
        m.role = role;
        m.title = std::move(title);
        m.enabled = enabled;
        m.hidden = hidden;
        return m;
    };
    // The counts entry is always enabled and keeps its tooltip even while hidden.
    MenuEntry countsEntry = e(Role::Counts, counts, true, countsHidden);
    countsEntry.toolTip = QStringLiteral("Cliquer pour actualiser");
    MenuEntry quit = e(Role::Quit, QStringLiteral("Quitter"));
    quit.keySequence = QStringLiteral("Ctrl+Q");
    // Fixed order: default MenuEntry values are the separators at indices 2, 6, 8 and 10. Pending
    // is always hidden with no title, and Status and Version are disabled.
    return {
        e(Role::Status, status, false),
        countsEntry,
        MenuEntry{},
        e(Role::Pending, {}, true, true),
        e(Role::FileImport, QStringLiteral("Enregistrer une référence par son fichier"),
          panelsEnabled),
        e(Role::DOIImport, QStringLiteral("Enregistrer une référence par son DOI"), panelsEnabled),
        MenuEntry{},
        e(Role::Auth, auth),
        MenuEntry{},
        e(Role::Contact, QStringLiteral("Contact")),
        MenuEntry{},
        e(Role::Version, version, false),
        quit,
    };
}

} // namespace

class TestStatusMenuModel : public QObject
{
    Q_OBJECT
private slots:
    void everyEntryFollowsTheLoginState_data();
    void everyEntryFollowsTheLoginState();
    void hiddenCountsKeepTheirLastTitle();
};

void TestStatusMenuModel::everyEntryFollowsTheLoginState_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<std::optional<qint64>>("references");
    QTest::addColumn<std::optional<qint64>>("dovadagraphies");
    QTest::addColumn<std::optional<QString>>("version");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("counts"); // empty: the line stays hidden
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("versionTitle");

    const std::optional<QString> none;
    const std::optional<qint64> noCount;
    const QString in = QStringLiteral("books.vertical.fill");
    const QString out = QStringLiteral("books.vertical");
    const QString inTip = QStringLiteral("VT Redezoduv Safari — connecté");
    const QString outTip = QStringLiteral("VT Redezoduv Safari — non connecté");
    const std::optional<QString> v = QStringLiteral("1.0.0");
    const QString vTitle = QStringLiteral("VT Redezoduv Safari 1.0.0");

    QTest::addRow("signed out") << false << none << noCount << noCount << v << "○ Non connecté"
                                << "" << out << outTip << vTitle;
    // When signed out, a leftover name and counts must not reach the status or counts lines.
    QTest::addRow("signed out, stale name and counts ignored")
        << false << std::optional<QString>(u"Camille"_qs) << std::optional<qint64>(3)
        << std::optional<qint64>(4) << v << "○ Non connecté"
        << "" << out << outTip << vTitle;
    QTest::addRow("signed in, name stored")
        << true << std::optional<QString>(u"Camille Martin"_qs) << std::optional<qint64>(2)
        << std::optional<qint64>(12) << v << "● Connecté en tant que Camille Martin"
        << "2 références — 12 dovadagraphies" << in << inTip << vTitle;
    // An empty stored name still takes the "en tant que " form, trailing space included, while no
    // name at all gives just "● Connecté".
    QTest::addRow("signed in, empty name stored")
        << true << std::optional<QString>(QString()) << noCount << noCount << v
        << "● Connecté en tant que "
        << "" << in << inTip << vTitle;
    QTest::addRow("signed in, no name") << true << none << noCount << noCount << v << "● Connecté"
                                        << "" << in << inTip << vTitle;
    // Both 1 and 0 take the singular form.
    QTest::addRow("singular: 1 and 0")
        << true << std::optional<QString>(u"C"_qs) << std::optional<qint64>(1)
        << std::optional<qint64>(0) << v << "● Connecté en tant que C"
        << "1 référence — 0 dovadagraphie" << in << inTip << vTitle;
    QTest::addRow("large counts in plain decimal")
        << true << none << std::optional<qint64>(12345) << std::optional<qint64>(2) << v
        << "● Connecté"
        << "12345 références — 2 dovadagraphies" << in << inTip << vTitle;
    // The counts line needs both numbers; with either one missing it stays hidden.
    QTest::addRow("only references cached: hidden")
        << true << none << std::optional<qint64>(5) << noCount << v << "● Connecté"
        << "" << in << inTip << vTitle;
    QTest::addRow("only dovadagraphies cached: hidden")
        << true << none << noCount << std::optional<qint64>(5) << v << "● Connecté"
        << "" << in << inTip << vTitle;
    // No version and an empty version both end the title with the dash and no number.
    QTest::addRow("no version") << false << none << noCount << noCount << none << "○ Non connecté"
                                << "" << out << outTip << "VT Redezoduv Safari —";
    QTest::addRow("empty version") << false << none << noCount << noCount
                                   << std::optional<QString>(QString()) << "○ Non connecté"
                                   << "" << out << outTip << "VT Redezoduv Safari —";
}

void TestStatusMenuModel::everyEntryFollowsTheLoginState()
{
    QFETCH(bool, loggedIn);
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<qint64>, references);
    QFETCH(std::optional<qint64>, dovadagraphies);
    QFETCH(std::optional<QString>, version);
    QFETCH(QString, status);
    QFETCH(QString, counts);
    QFETCH(QString, icon);
    QFETCH(QString, toolTip);
    QFETCH(QString, versionTitle);

    // The snapshot's fields are, in order: logged in, name, references, dovadagraphies.
    StatusMenuModel model(version);
    model.refresh({loggedIn, name, references, dovadagraphies});

    // Hiding follows from an empty counts column, and the import entries are enabled only when
    // logged in. For "signed in, name stored" the counts are shown, imports are enabled and Auth
    // reads "Se déconnecter".
    const QList<MenuEntry> expected = expectedEntries(status, counts, counts.isEmpty(), loggedIn,
                                                      loggedIn ? QStringLiteral("Se déconnecter")
                                                               : QStringLiteral("Se connecter…"),
                                                      versionTitle);
    // The size is checked first so that indexing the model's entries inside the loop stays in
    // range.
    QCOMPARE(model.entries().size(), 13);
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const MenuEntry &got = model.entries()[i];
        const MenuEntry &want = expected[i];
        // Entries are compared with operator==, and the failure message numbers them from 1.
        QVERIFY2(got == want,
                 qPrintable(QStringLiteral(
                                "entry %1: got \"%2\" enabled=%3 hidden=%4 tip=\"%5\" keys=\"%6\"")
                                .arg(i + 1)
                                .arg(got.title)
                                .arg(got.enabled)
                                .arg(got.hidden)
                                .arg(got.toolTip, got.keySequence)));
    }
    QCOMPARE(model.icon().iconName, icon);
    QCOMPARE(model.icon().toolTip, toolTip);
}

void TestStatusMenuModel::hiddenCountsKeepTheirLastTitle()
{
    StatusMenuModel model(std::nullopt);
    model.refresh({true, u"A"_qs, 3, 1});
    QCOMPARE(model.entry(Role::Counts).title, u"3 références — 1 dovadagraphie"_qs);
    // The signed-out snapshot hides the counts line but must not clear the title set by the
    // earlier refresh with 3 and 1.
    model.refresh({false, std::nullopt, std::nullopt, std::nullopt});
    QVERIFY(model.entry(Role::Counts).hidden);
    QCOMPARE(model.entry(Role::Counts).title, u"3 références — 1 dovadagraphie"_qs);
}

QTEST_GUILESS_MAIN(TestStatusMenuModel)
#include "tst_status_menu_model.moc"
