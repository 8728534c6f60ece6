// The page in Qt WebEngine, offscreen: the state reaches its text, its button reaches the
// controller, and it may load nothing but its own files.
#include "hostpage/LocalPageGuard.h"
#include "hostpage/ViewController.h"
#include "hostpage/WebEnginePageSurface.h"

#include <QAtomicInt>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace veltrane;

namespace {

// Runs `script` in the page and waits for its result.
QVariant evaluate(QWebEngineView *view, const QString &script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 30000))
        qWarning() << "no answer from the page to" << script;
    return result;
}

} // namespace

class TestHostPageWeb : public QObject
{
    Q_OBJECT
public:
    static void initMain()
    {
        // Chromium's sandbox will not start as root (CI runs as root) nor in containers without
        // user namespaces; the page under test is our own.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }

private slots:
    void guardKeepsThePageToItsFolder_data();
    void guardKeepsThePageToItsFolder();
    void showsTheStateAndItsButtonReachesTheController();
};

void TestHostPageWeb::guardKeepsThePageToItsFolder_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowed");
    QTest::addRow("the page") << u"qrc:/hostpage/Main.html"_qs << true;
    QTest::addRow("its style") << u"qrc:///hostpage/Main.css"_qs << true;
    QTest::addRow("the channel script") << u"qrc:///qtwebchannel/qwebchannel.js"_qs << true;
    QTest::addRow("the folder itself") << u"qrc:/hostpage/"_qs << false;
    QTest::addRow("another resource") << u"qrc:/windows/VeltraLogo.svg"_qs << false;
    QTest::addRow("climbing out") << u"qrc:/hostpage/../secret.txt"_qs << false;
    QTest::addRow("climbing out, encoded") << u"qrc:/hostpage/%2e%2e/secret.txt"_qs << false;
    QTest::addRow("a look-alike folder") << u"qrc:/hostpage-other/Main.html"_qs << false;
    QTest::addRow("with a host") << u"qrc://evil/hostpage/Main.html"_qs << false;
    QTest::addRow("a local file") << u"file:///etc/passwd"_qs << false;
    QTest::addRow("the network") << u"https://example.org/hostpage/Main.html"_qs << false;
    QTest::addRow("data") << u"data:text/html,<p>x</p>"_qs << false;
}

void TestHostPageWeb::guardKeepsThePageToItsFolder()
{
    QFETCH(QString, url);
    QFETCH(bool, allowed);
    const LocalPageGuard guard(ViewController::pageUrl());
    QCOMPARE(guard.allows(QUrl(url)), allowed);
}

void TestHostPageWeb::showsTheStateAndItsButtonReachesTheController()
{
    QAtomicInt opens;
    bool quit = false;
    WebEnginePageSurface surface;
    ViewController::Services services;
    services.readState = [] { return std::optional(true); };
    services.openSettings = [&opens] {
        opens.fetchAndAddOrdered(1);
        return true;
    };
    services.quit = [&quit] { quit = true; };
    ViewController controller(&surface, std::move(services));

    QWebEngineView *view = surface.view();
    view->resize(560, 440);
    view->show();
    QSignalSpy loaded(&surface, &PageSurface::loadFinished);
    controller.viewDidLoad();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 60000);
    QCOMPARE(loaded.first().first().toBool(), true);

    const QString stateText = u"document.getElementById('etat').textContent"_qs;
    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(view, stateText).toString().contains(u"L’extension Veltrane est activée."_qs),
        30000);
    QCOMPARE(evaluate(view, u"document.getElementById('ouvrir').textContent"_qs).toString(),
             u"Ouvrir les paramètres des extensions…"_qs);
    // The page's look came from its own style sheet (the guard let it through).
    QCOMPARE(
        evaluate(view, u"getComputedStyle(document.getElementById('ouvrir')).backgroundColor"_qs)
            .toString(),
        u"rgb(33, 80, 200)"_qs);

    // A real click on the button, where the page drew it. The channel connects on its own
    // after load; the page holds a click made before that and sends it once connected.
    const QVariantList box =
        evaluate(
            view,
            u"(() => { const r = document.getElementById('ouvrir')"
            ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()"_qs)
            .toList();
    QCOMPARE(box.size(), 2);
    const QPoint centre(qRound(box.at(0).toDouble()), qRound(box.at(1).toDouble()));
    QWidget *input = view->focusProxy();
    QVERIFY(input);
    QTest::mouseClick(input, Qt::LeftButton, {}, centre);
    QTRY_VERIFY_WITH_TIMEOUT(quit, 30000);
    QCOMPARE(opens.loadAcquire(), 1);
}

QTEST_MAIN(TestHostPageWeb)
#include "tst_host_page_web.moc"
