// The handler's contract, one request at a time: what it opens, what it logs, and that the
// request is always completed once with the empty reply.

#include "RecordingLogger.h"
#include "RecordingOpener.h"

#include "extension/ExtensionContext.h"
#include "extension/ExtensionItem.h"
#include "extension/SafariWebExtensionHandler.h"

#include <QTest>

using veltrane::ExtensionContext;
using veltrane::ExtensionItem;
using veltrane::SafariWebExtensionHandler;

namespace {

// A QString copy of veltrane::SystemMessageKey, so onSystemKey can put a message under the key
// that the handler reads when systemKeyMessages is true.
const QString systemKey = QString::fromLatin1(veltrane::SystemMessageKey);

// Builds a one-element input list: an ExtensionItem whose user-info map holds the message under
// the given key, wrapped in a QVariant like every input item the handler receives.
QVariantList itemWith(const QString &key, const QVariant &message)
{
    return {QVariant::fromValue(ExtensionItem{QVariantMap{{key, message}}})};
}

QVariantList onSystemKey(const QVariant &message)
{
    return itemWith(systemKey, message);
}

// Turns pairs into a QVariantMap. A repeated key keeps its last value, because insert replaces the
// existing one.
QVariantMap msg(std::initializer_list<std::pair<QString, QVariant>> fields)
{
    QVariantMap map;
    for (const auto &[k, v] : fields)
        map.insert(k, v);
    return map;
}

// The doi is always stored as a QString here, so rows that need a non-text doi build the map with
// msg directly.
QVariantMap importDoi(const QString &doi)
{
    return msg({{"action", QStringLiteral("importDoi")}, {"doi", doi}});
}

} // namespace

// Runs one beginRequest per data row, then checks separately how ExtensionContext counts
// completions.
class TestExtensionHandler : public QObject
{
    Q_OBJECT

private slots:
    void beginRequest_data();
    void beginRequest();
    void extraCompletionsAreNotReplies();
};

// inputItems go straight into ExtensionContext. systemKeyMessages picks the key the handler reads:
// true means the system key, false means "message". url is the one expected opened URL in encoded
// form. logLine is the one expected log line.
void TestExtensionHandler::beginRequest_data()
{
    QTest::addColumn<QVariantList>("inputItems");
    QTest::addColumn<bool>("systemKeyMessages");
    QTest::addColumn<QString>("url");     // empty: nothing opened
    QTest::addColumn<QString>("logLine"); // empty: nothing logged

    // An importDoi log line is this prefix plus the DOI exactly as received. For example,
    // "10.1000/abc def" is logged with its space but opened as "abc%20def".
    const QString importLog = QStringLiteral("Veltrane — importDoi : ");

    QTest::addRow("plain DOI") << onSystemKey(importDoi("10.1000/abc")) << true
                               << "veltrane://import?doi=10.1000/abc" << importLog + "10.1000/abc";
    QTest::addRow("space encoded, logged as received")
        << onSystemKey(importDoi("10.1000/abc def")) << true
        << "veltrane://import?doi=10.1000/abc%20def" << importLog + "10.1000/abc def";
    // Left bare these would cut the DOI short or turn into a space in the application.
    QTest::addRow("ampersand encoded")
        << onSystemKey(importDoi("10.1000/a&b")) << true << "veltrane://import?doi=10.1000/a%26b"
        << importLog + "10.1000/a&b";
    QTest::addRow("equals encoded")
        << onSystemKey(importDoi("10.1000/a=b")) << true << "veltrane://import?doi=10.1000/a%3Db"
        << importLog + "10.1000/a=b";
    QTest::addRow("plus encoded") << onSystemKey(importDoi("10.1000/a+b")) << true
                                  << "veltrane://import?doi=10.1000/a%2Bb"
                                  << importLog + "10.1000/a+b";
    // Characters allowed in a query stay literal, including '?', ':' and '@'. Only '#' becomes
    // %23, since a bare one would start a fragment.
    QTest::addRow("query-safe marks pass")
        << onSystemKey(importDoi("10.1002/(SICI)1097-4571;2-#?x:y@z!$'*,~_.")) << true
        << "veltrane://import?doi=10.1002/(SICI)1097-4571;2-%23?x:y@z!$'*,~_."
        << importLog + "10.1002/(SICI)1097-4571;2-#?x:y@z!$'*,~_.";
    QTest::addRow("percent, brackets, quotes encoded")
        << onSystemKey(importDoi("10.1/%<>[]\"{}|\\^`")) << true
        << "veltrane://import?doi=10.1/%25%3C%3E%5B%5D%22%7B%7D%7C%5C%5E%60"
        << importLog + "10.1/%<>[]\"{}|\\^`";
    // Each non-ASCII character becomes its UTF-8 bytes, percent-encoded: é gives two bytes (C3
    // A9), Ω gives two (CE A9), and the emoji gives four (F0 9F 98 80).
    QTest::addRow("non-ASCII as UTF-8 bytes")
        << onSystemKey(importDoi(QStringLiteral("10.1000/café-Ω-😀"))) << true
        << "veltrane://import?doi=10.1000/caf%C3%A9-%CE%A9-%F0%9F%98%80"
        << importLog + QStringLiteral("10.1000/café-Ω-😀");
    // A DOI made of one space counts as non-empty, so it is both opened and logged.
    QTest::addRow("whitespace DOI is not trimmed")
        << onSystemKey(importDoi(" ")) << true << "veltrane://import?doi=%20" << importLog + " ";
    // Not valid UTF-16, so there is nothing to encode and no URL can be formed; the request
    // is still logged.
    const QString unpaired = QStringLiteral("10.1000/x") + QChar(0xD800);
    QTest::addRow("unencodable DOI opens nothing")
        << onSystemKey(importDoi(unpaired)) << true << QString() << importLog + unpaired;

    // An empty DOI is neither opened nor logged. An unencodable DOI, by contrast, is still logged.
    QTest::addRow("empty DOI") << onSystemKey(importDoi("")) << true << QString() << QString();
    QTest::addRow("no DOI") << onSystemKey(msg({{"action", QStringLiteral("importDoi")}})) << true
                            << QString() << QString();
    // The number 10.1 is not turned into text: the row expects no open and no log.
    QTest::addRow("DOI not text") << onSystemKey(msg(
                                         {{"action", QStringLiteral("importDoi")}, {"doi", 10.1}}))
                                  << true << QString() << QString();
    // openApp opens a fixed URL and logs only the action name, with no separator and no DOI.
    QTest::addRow("openApp ignores the DOI")
        << onSystemKey(msg({{"action", QStringLiteral("openApp")}, {"doi", QStringLiteral("x")}}))
        << true << "veltrane://open"
        << "Veltrane — openApp";
    // The action name is matched with its letter case, so "importdoi" is rejected.
    QTest::addRow("action letter case matters")
        << onSystemKey(
               msg({{"action", QStringLiteral("importdoi")}, {"doi", QStringLiteral("10.1/a")}}))
        << true << QString() << QString();
    QTest::addRow("unknown action") << onSystemKey(msg({{"action", QStringLiteral("close")}}))
                                    << true << QString() << QString();
    QTest::addRow("action not text")
        << onSystemKey(msg({{"action", 1}})) << true << QString() << QString();
    QTest::addRow("no action") << onSystemKey(msg({{"doi", QStringLiteral("10.1/a")}})) << true
                               << QString() << QString();
    // This row and those down to "only the first item counts" give messages or items of the wrong
    // shape. They expect no open and no log, yet beginRequest still requires exactly one
    // completion.
    QTest::addRow("message is a list")
        << onSystemKey(QVariantList{QStringLiteral("openApp")}) << true << QString() << QString();
    QTest::addRow("message is text")
        << onSystemKey(QStringLiteral("openApp")) << true << QString() << QString();
    QTest::addRow("no input item") << QVariantList() << true << QString() << QString();
    QTest::addRow("item is not an extension item")
        << QVariantList{QVariant(msg({{"action", QStringLiteral("openApp")}}))} << true << QString()
        << QString();
    QTest::addRow("item without user info")
        << QVariantList{QVariant::fromValue(ExtensionItem{})} << true << QString() << QString();
    // Only the first item is read. Its empty map yields nothing, even though the second item
    // carries a valid openApp.
    QTest::addRow("only the first item counts")
        << QVariantList{QVariant::fromValue(ExtensionItem{QVariantMap{}}),
                        onSystemKey(msg({{"action", QStringLiteral("openApp")}})).first()}
        << true << QString() << QString();

    // Where the message is found depends on the system generation.
    const QVariantMap open = msg({{"action", QStringLiteral("openApp")}});
    // The same message is placed under each key, with each value of systemKeyMessages. Each
    // setting reads only its own key and ignores the other.
    QTest::addRow("current system: system key") << onSystemKey(open) << true << "veltrane://open"
                                                << "Veltrane — openApp";
    QTest::addRow("current system ignores \"message\"")
        << itemWith("message", open) << true << QString() << QString();
    QTest::addRow("older system: \"message\"")
        << itemWith("message", open) << false << "veltrane://open"
        << "Veltrane — openApp";
    QTest::addRow("older system ignores the system key")
        << onSystemKey(open) << false << QString() << QString();
}

// Each row gets a fresh opener, logger and handler, and a context whose completion callback counts
// the replies it delivers.
void TestExtensionHandler::beginRequest()
{
    QFETCH(QVariantList, inputItems);
    QFETCH(bool, systemKeyMessages);
    QFETCH(QString, url);
    QFETCH(QString, logLine);

    RecordingOpener opener;
    RecordingLogger logger;
    SafariWebExtensionHandler handler(opener, logger, systemKeyMessages);
    int replies = 0;
    ExtensionContext context(inputItems, [&replies](const QVariantList &) { ++replies; });

    handler.beginRequest(context);

    // An empty url column means nothing may be opened. Otherwise exactly that one URL, and no
    // other, must be opened.
    QCOMPARE(opener.opened, url.isEmpty() ? QStringList() : QStringList{url});
    QCOMPARE(logger.lines, logLine.isEmpty() ? QStringList() : QStringList{logLine});
    // Every row, rejected input included, must complete exactly once with an empty list of
    // returned items.
    QCOMPARE(context.completionCount(), 1);
    QCOMPARE(replies, 1);
    QCOMPARE(context.returnedItems(), QVariantList());
}

// Two completeRequest calls both raise completionCount to 2, but the callback runs only once. The
// items returned stay those of the first, empty call, so "late" is never delivered.
void TestExtensionHandler::extraCompletionsAreNotReplies()
{
    int replies = 0;
    ExtensionContext context({}, [&replies](const QVariantList &) { ++replies; });
    context.completeRequest({});
    context.completeRequest({QStringLiteral("late")});
    QCOMPARE(replies, 1);
    QCOMPARE(context.returnedItems(), QVariantList());
    QCOMPARE(context.completionCount(), 2);
}

QTEST_GUILESS_MAIN(TestExtensionHandler)
#include "tst_extension_handler.moc"
