// URLs of the companion scheme through the application's one entry point, without widgets:
// which panel each URL opens, the cleaning of the DOI, and the DOI kept for a signed-out user.
#include "AppTestSupport.h"

#include "app/CompanionUrl.h"

#include <QTest>

using namespace veltrane;
using namespace veltrane::test;
using Role = MenuEntry::Role;

// Drives the delegate without widgets. The rig records each opened panel as a string: connexion
// for the sign-in panel, and doi: followed by the DOI for the DOI panel.
class TestCompanionUrls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void urls_data();
    void urls();
    void cleaning_data();
    void cleaning();

    void pendingLineFollowsTheState();
    void pendingLineOpensTheDOIItShows();
    void signInFromTheUrlsPanelOpensTheDOIPanelOnce();
    void signInFromTheMenuLeavesThePendingLine();
    void signingOutClearsThePendingDOI();
    void laterLaunchWithoutUrlShowsTheApplication();

private:
    std::unique_ptr<DelegateRig> makeRig();

    QTemporaryDir m_config;
    std::unique_ptr<VeltraService> m_service;
};

void TestCompanionUrls::initTestCase()
{
    isolatePreferences(m_config);
    // Built once and unreachable, so no test depends on an answer from the network.
    m_service = unreachableService();
}

// Every test starts signed out.
void TestCompanionUrls::init()
{
    clearSession();
}

std::unique_ptr<DelegateRig> TestCompanionUrls::makeRig()
{
    auto rig = std::make_unique<DelegateRig>(m_service.get(), false, false);
    // Setting up the status item creates the menu model that the pending-line tests read.
    rig->delegate->setupStatusItem(nullptr);
    return rig;
}

void TestCompanionUrls::urls_data()
{
    // Only the lowercase scheme, the lowercase host import and a lowercase doi key lead to the DOI
    // panel, and the first doi value decides: an empty first value opens nothing even when a
    // second one follows. Other hosts, or the scheme with no host, open the sign-in panel, and an
    // import while signed out does the same.
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QStringList>("opened");

    const QStringList none;
    const QString signIn = QStringLiteral("connexion");
    QTest::addRow("encoded slash and suffix")
        << QStringList{"veltrane://import?doi=10.1000%2Fxyz%2Fpdf"} << true
        << QStringList{"doi:10.1000/xyz"};
    QTest::addRow("upper-case suffix")
        << QStringList{"veltrane://import?doi=10.1000/xyz/PDF"} << true
        << QStringList{"doi:10.1000/xyz"};
    QTest::addRow("pdfs unchanged") << QStringList{"veltrane://import?doi=10.1000/pdfs"} << true
                                    << QStringList{"doi:10.1000/pdfs"};
    QTest::addRow("one segment removed")
        << QStringList{"veltrane://import?doi=10.1000/xyz/full/pdf"} << true
        << QStringList{"doi:10.1000/xyz/full"};
    QTest::addRow("plus stays plus") << QStringList{"veltrane://import?doi=10.1000/a+b"} << true
                                     << QStringList{"doi:10.1000/a+b"};
    QTest::addRow("encoded ampersand")
        << QStringList{"veltrane://import?doi=10.1000/a%26b&doi=10.9/x"} << true
        << QStringList{"doi:10.1000/a&b"};
    QTest::addRow("first doi empty") << QStringList{"veltrane://import?doi=&doi=10.1000/xyz"}
                                     << true << none;
    QTest::addRow("doi without value") << QStringList{"veltrane://import?doi"} << true << none;
    QTest::addRow("no query") << QStringList{"veltrane://import"} << true << none;
    QTest::addRow("upper-case DOI name") << QStringList{"veltrane://import?DOI=10.1000/xyz"}
                                         << true << none;
    QTest::addRow("upper-case scheme") << QStringList{"VELTRANE://import?doi=10.1000/xyz"}
                                       << true << none;
    QTest::addRow("upper-case host is another host")
        << QStringList{"veltrane://IMPORT?doi=10.1000/xyz"} << true << QStringList{signIn};
    QTest::addRow("other scheme") << QStringList{"https://doi.org/10.1000/xyz"} << true << none;
    QTest::addRow("not a URL") << QStringList{"10.1000/xyz"} << true << none;
    QTest::addRow("open, signed in") << QStringList{"veltrane://open"} << true
                                     << QStringList{signIn};
    QTest::addRow("open, signed out") << QStringList{"veltrane://open"} << false
                                      << QStringList{signIn};
    QTest::addRow("any other host") << QStringList{"veltrane://anything?doi=10.1/x"} << true
                                    << QStringList{signIn};
    QTest::addRow("no host") << QStringList{"veltrane:import?doi=10.1/x"} << true
                             << QStringList{signIn};
    QTest::addRow("import while signed out")
        << QStringList{"veltrane://import?doi=10.1000/xyz"} << false << QStringList{signIn};
    // /pdf cleans to an empty DOI, which still opens the DOI panel.
    QTest::addRow("suffix alone gives an empty DOI")
        << QStringList{"veltrane://import?doi=/pdf"} << true << QStringList{"doi:"};
    QTest::addRow("several URLs in order")
        << QStringList{"veltrane://import?doi=10.1/a", "mailto:x@y.z", "veltrane://open",
                       "veltrane://import?doi=10.2/b/full"}
        << true << QStringList{"doi:10.1/a", signIn, "doi:10.2/b"};
}

void TestCompanionUrls::urls()
{
    QFETCH(QStringList, urls);
    QFETCH(bool, signedIn);
    QFETCH(QStringList, opened);
    // Stored before the rig is made, so the delegate sees the session from setup on.
    if (signedIn)
        storeSession(QStringLiteral("jeton"), QStringLiteral("Camille"));
    auto rig = makeRig();
    rig->delegate->applicationOpenURLs(urls);
    QCOMPARE(rig->opened, opened);
}

void TestCompanionUrls::cleaning_data()
{
    QTest::addColumn<QString>("doi");
    QTest::addColumn<QString>("cleaned");
    // One trailing segment from the word list is removed, matched in any letter case. A single
    // final line feed is tolerated, two prevent cleaning, and the every-word row loses only its
    // last segment.
    QTest::addRow("pdf") << "10.1000/xyz/pdf" << "10.1000/xyz";
    QTest::addRow("mixed case") << "10.1000/xyz/Abstract" << "10.1000/xyz";
    QTest::addRow("final line feed") << "10.1000/xyz/epdf\n" << "10.1000/xyz";
    QTest::addRow("two line feeds keep the text") << "10.1000/xyz/epdf\n\n"
                                                  << "10.1000/xyz/epdf\n\n";
    QTest::addRow("not at the end") << "10.1000/pdf/xyz" << "10.1000/pdf/xyz";
    QTest::addRow("no slash") << "10.1000/xyzpdf" << "10.1000/xyzpdf";
    QTest::addRow("every word") << "a/full/abstract/epdf/pdf/html/references/citedby/supplement"
                                << "a/full/abstract/epdf/pdf/html/references/citedby";
    QTest::addRow("nothing to clean") << "10.1000/xyz" << "10.1000/xyz";
    QTest::addRow("empty") << "" << "";
}

void TestCompanionUrls::cleaning()
{
    QFETCH(QString, doi);
    QFETCH(QString, cleaned);
    QCOMPARE(cleanDOI(doi), cleaned);
}

void TestCompanionUrls::pendingLineFollowsTheState()
{
    auto rig = makeRig();
    const auto pendingLine = [&] { return rig->delegate->menuModel()->entry(Role::Pending); };
    QVERIFY(pendingLine().hidden);

    // While signed out, the link keeps the cleaned DOI pending, but the line shows only after
    // signing in and a refresh.
    rig->delegate->applicationOpenURLs({QStringLiteral("veltrane://import?doi=10.1000/xyz/pdf")});
    QCOMPARE(rig->delegate->pendingDOI(), std::optional<QString>(QStringLiteral("10.1000/xyz")));
    // Signed out the line stays hidden: it can only lead to the sign-in panel.
    QVERIFY(pendingLine().hidden);

    storeSession(QStringLiteral("jeton"));
    rig->delegate->refreshMenu();
    QVERIFY(!pendingLine().hidden);
    QCOMPARE(pendingLine().title, QStringLiteral("⬇ Enregistrer DOI 10.1000/xyz"));

    // Drops the sign-in panel opened by the signed-out link, so only the line's own effect is
    // checked.
    rig->opened.clear();
    rig->delegate->activate(Role::Pending);
    QCOMPARE(rig->opened, QStringList{"doi:10.1000/xyz"});
    // Opening it clears the pending DOI and hides the line again.
    QVERIFY(!rig->delegate->pendingDOI());
    QVERIFY(pendingLine().hidden);
}

void TestCompanionUrls::pendingLineOpensTheDOIItShows()
{
    // One page-type segment is removed when the link arrives, and only one.
    auto rig = makeRig();
    rig->delegate->applicationOpenURLs(
        {QStringLiteral("veltrane://import?doi=10.1000/xyz/full/pdf")});
    storeSession(QStringLiteral("jeton"));
    rig->delegate->refreshMenu();
    QCOMPARE(rig->delegate->menuModel()->entry(Role::Pending).title,
             QStringLiteral("⬇ Enregistrer DOI 10.1000/xyz/full"));
    rig->opened.clear();
    rig->delegate->activate(Role::Pending);
    QCOMPARE(rig->opened, QStringList{"doi:10.1000/xyz/full"});
}

void TestCompanionUrls::signInFromTheUrlsPanelOpensTheDOIPanelOnce()
{
    auto rig = makeRig();
    rig->delegate->applicationOpenURLs({QStringLiteral("veltrane://import?doi=10.1000/xyz")});
    QCOMPARE(rig->opened, QStringList{"connexion"});
    QVERIFY(rig->lastAfterSignIn);
    // The callback given to the sign-in panel that the link opened; it is copied, so it can still
    // be run after the rig's field changes.
    const std::function<void()> afterSignIn = rig->lastAfterSignIn;

    storeSession(QStringLiteral("jeton"));
    // Run once signed in, it opens the DOI panel for the pending DOI and clears it, so a second
    // run finds nothing to open.
    afterSignIn();
    QCOMPARE(rig->opened, (QStringList{"connexion", "doi:10.1000/xyz"}));
    QVERIFY(!rig->delegate->pendingDOI());
    // Running it again (a second success) opens nothing more.
    afterSignIn();
    QCOMPARE(rig->opened.size(), 2);
}

void TestCompanionUrls::signInFromTheMenuLeavesThePendingLine()
{
    auto rig = makeRig();
    rig->delegate->applicationOpenURLs({QStringLiteral("veltrane://import?doi=10.1000/xyz")});
    rig->delegate->activate(Role::Auth); // "Se connecter…" from the menu
    // Signing in from the menu passes no callback, so the DOI stays pending and the line appears
    // after the refresh instead of a panel.
    QVERIFY(!rig->lastAfterSignIn);
    storeSession(QStringLiteral("jeton"));
    rig->delegate->refreshMenu();
    QCOMPARE(rig->delegate->pendingDOI(), std::optional<QString>(QStringLiteral("10.1000/xyz")));
    QVERIFY(!rig->delegate->menuModel()->entry(Role::Pending).hidden);
    // The sign-in panel was opened twice: once for the signed-out link and once from the menu.
    QCOMPARE(rig->opened, (QStringList{"connexion", "connexion"}));
}

void TestCompanionUrls::signingOutClearsThePendingDOI()
{
    auto rig = makeRig();
    rig->delegate->applicationOpenURLs({QStringLiteral("veltrane://import?doi=10.1000/xyz")});
    storeSession(QStringLiteral("jeton"));
    rig->delegate->activate(Role::Auth); // "Se déconnecter"
    // Sign-out completes asynchronously, so both checks wait; the pending DOI is gone once the
    // session is cleared.
    QTRY_VERIFY(!AccountStore::shared().isLoggedIn());
    QTRY_VERIFY(!rig->delegate->pendingDOI());
}

void TestCompanionUrls::laterLaunchWithoutUrlShowsTheApplication()
{
    auto rig = makeRig();
    // A launch with no URL opens the sign-in panel while signed out and records nothing while
    // signed in; a launch with a URL is handled like an opened URL.
    rig->delegate->handleLaunchArguments({});
    QCOMPARE(rig->opened, QStringList{"connexion"});
    storeSession(QStringLiteral("jeton"));
    rig->delegate->handleLaunchArguments({});
    QCOMPARE(rig->opened, QStringList{"connexion"}); // signed in: the front shows itself
    rig->delegate->handleLaunchArguments({QStringLiteral("veltrane://import?doi=10.1/a")});
    QCOMPARE(rig->opened, (QStringList{"connexion", "doi:10.1/a"}));
}

QTEST_MAIN(TestCompanionUrls)
#include "tst_companion_urls.moc"
