// How each operation reads the service's replies, and the errors it raises.
#include "ScriptedServer.h"
#include "TestSupport.h"

#include "service/ErrorText.h"
#include "service/VeltraError.h"

#include <QStringList>
#include <QTest>

using namespace veltrane;
using namespace veltrane::test;

namespace {

// Absent values print as "-", so "no value" and 0 stay distinct in the expected text.
QString optionalText(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QStringLiteral("-");
}

// Each entry prints as id:name, and callers join the parts with '|', so order and repeats stay
// visible.
template <typename T> QStringList listText(const QList<T> &entries)
{
    QStringList parts;
    for (const T &entry : entries)
        parts.append(entry.id + u':' + entry.name);
    return parts;
}

// One line that says what an operation gave, so that a table can hold every outcome.
QString outcomeText(VeltraService &service, const QString &operation)
{
    // A VeltraError prints its kind as a number plus its description, for example "error 1: Erreur
    // HTTP 500". Any other exception gets an "other error" prefix, so a row that expects a
    // VeltraError fails visibly if something else was thrown.
    auto describeError = [](const std::exception_ptr &error) {
        if (const auto e = errorAs<VeltraError>(error))
            return QStringLiteral("error %1: %2").arg(int(e->kind())).arg(e->description());
        return QStringLiteral("other error: ") + errorDescription(error);
    };
    if (operation == "checkDuplicate") {
        const auto outcome = run(service.checkDuplicate(QStringLiteral("10.1/x")));
        return outcome.error ? describeError(outcome.error) : optionalText(*outcome.value);
    }
    if (operation == "importReference") {
        const auto outcome = run(service.importReference(QStringLiteral("{}"), {}));
        if (outcome.error)
            return describeError(outcome.error);
        const ImportResult &r = *outcome.value;
        // arg(bool) prints 1 or 0. The two-string arg fills %2 and %3 in a single pass, so a "%"
        // inside the message is not substituted again.
        return QStringLiteral("ok=%1 idRef=%2 message=%3 duplicate=%4 ident=%5")
            .arg(r.ok)
            .arg(optionalText(r.idRef), r.message)
            .arg(r.isDuplicate)
            .arg(r.ident.value_or(QStringLiteral("-")));
    }
    if (operation == "addToDovadagraphy") {
        const auto outcome = run(service.addToDovadagraphy(1, QStringLiteral("2")));
        if (outcome.error)
            return describeError(outcome.error);
        const DovadagraphyLineResult &r = *outcome.value;
        return QStringLiteral("ok=%1 idBiL=%2 message=%3")
            .arg(r.ok)
            .arg(optionalText(r.idBiL), r.message);
    }
    if (operation == "updateNote") {
        const auto outcome = run(service.updateNote(1, QStringLiteral("n")));
        // Converting through QVariant prints the bool as "true" or "false".
        return outcome.error ? describeError(outcome.error) : QVariant(*outcome.value).toString();
    }
    if (operation == "fetchGroups") {
        const auto outcome = run(service.fetchGroups());
        return outcome.error ? describeError(outcome.error) : listText(*outcome.value).join(u'|');
    }
    if (operation == "fetchDovadagraphies") {
        const auto outcome = run(service.fetchDovadagraphies());
        return outcome.error ? describeError(outcome.error) : listText(*outcome.value).join(u'|');
    }
    // An unknown name returns text that matches no expectation, so a mistyped row fails its
    // comparison.
    return QStringLiteral("unknown operation");
}

QString pathOf(const QString &operation)
{
    if (operation == "checkDuplicate")
        return QStringLiteral("/Ajax/VTReferenceDoublon.php");
    if (operation == "importReference")
        return QStringLiteral("/Ajax/VTReferenceAjout.php");
    if (operation == "addToDovadagraphy")
        return QStringLiteral("/Ajax/VTDovadaLigneAjout.php");
    if (operation == "updateNote")
        return QStringLiteral("/Ajax/VTReferenceNoteMaj.php");
    // Every other operation, both list fetches included, gets its scripted reply on InfoLogin.php.
    return QStringLiteral("/Ajax/InfoLogin.php");
}

} // namespace

class TestServiceReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { isolateStore(); }
    // Each row starts from an empty store; readings then writes the token it needs.
    void init() { clearStore(); }

    void readings_data();
    void readings();
    void errorDescriptions_data();
    void errorDescriptions();
};

void TestServiceReplies::readings_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");

    // The text expected from checkDuplicate and importReference whenever the body cannot be read
    // as a JSON object.
    const QString invalid = QStringLiteral("error 2: Réponse inattendue du serveur");
    auto row = [](const char *name, const char *operation, int status, const char *body,
                  const QString &expected) {
        QTest::addRow("%s", name) << QString::fromLatin1(operation) << status << QByteArray(body)
                                  << expected;
    };

    // For checkDuplicate, existe counts only as true or the number 1. IdRef counts only as a JSON
    // number with a whole value; anything else gives "-".
    row("duplicate: existe true", "checkDuplicate", 200, R"({"existe":true,"IdRef":42})", "42");
    row("duplicate: existe 1", "checkDuplicate", 200, R"({"existe":1,"IdRef":42})", "42");
    row("duplicate: no IdRef", "checkDuplicate", 200, R"({"existe":true})", "-");
    row("duplicate: existe 2", "checkDuplicate", 200, R"({"existe":2,"IdRef":42})", "-");
    row("duplicate: existe text", "checkDuplicate", 200, R"({"existe":"1","IdRef":42})", "-");
    row("duplicate: IdRef text", "checkDuplicate", 200, R"({"existe":true,"IdRef":"42"})", "-");
    // 42.0 and 1e3 are whole numbers in JSON, so they count as ids, while 42.5 does not.
    row("duplicate: IdRef 42.0", "checkDuplicate", 200, R"({"existe":true,"IdRef":42.0})", "42");
    row("duplicate: IdRef 42.5", "checkDuplicate", 200, R"({"existe":true,"IdRef":42.5})", "-");
    row("duplicate: new DOI", "checkDuplicate", 200, R"({"existe":false})", "-");
    // A status outside 2xx is an HTTP error here even when the body is good.
    row("duplicate: status 500", "checkDuplicate", 500, R"({"existe":true,"IdRef":42})",
        "error 1: Erreur HTTP 500");
    // Qt files 400, 407 and 418 under other error codes than the rest of 4xx; they are still
    // HTTP replies.
    row("duplicate: status 400", "checkDuplicate", 400, "{}", "error 1: Erreur HTTP 400");
    row("duplicate: status 407", "checkDuplicate", 407, "{}", "error 1: Erreur HTTP 407");
    row("duplicate: IdRef 1e3", "checkDuplicate", 200, R"({"existe":true,"IdRef":1e3})", "1000");
    // 2^53 + 1 survives only if the id is read as a 64-bit integer. 1e19 lies beyond qint64's
    // range and gives no id.
    row("duplicate: IdRef past 2^53", "checkDuplicate", 200,
        R"({"existe":true,"IdRef":9007199254740993})", "9007199254740993");
    row("duplicate: IdRef past 64 bits", "checkDuplicate", 200, R"({"existe":true,"IdRef":1e19})",
        "-");
    // Text that is not JSON, a top-level array and an empty body all give invalidResponse.
    row("duplicate: not JSON", "checkDuplicate", 200, "<html>", invalid);
    row("duplicate: array", "checkDuplicate", 200, "[1]", invalid);
    row("duplicate: empty body", "checkDuplicate", 200, "", invalid);

    row("save: full reply", "importReference", 200,
        R"({"OK":true,"ID":42,"MSG":"Enregistrée","DOUBLON":false,"IDENT":"Dupont2020"})",
        "ok=1 idRef=42 message=Enregistrée duplicate=0 ident=Dupont2020");
    // importReference treats any non-zero number as OK, so 2 gives ok=1, but text and 0.5 do not
    // count. DOUBLON follows the same rule, so 3 counts as a duplicate.
    row("save: OK 2", "importReference", 200, R"({"OK":2,"ID":7})",
        "ok=1 idRef=7 message= duplicate=0 ident=-");
    row("save: OK text", "importReference", 200, R"({"OK":"1","ID":7})",
        "ok=0 idRef=7 message= duplicate=0 ident=-");
    row("save: OK 0.5", "importReference", 200, R"({"OK":0.5})",
        "ok=0 idRef=- message= duplicate=0 ident=-");
    row("save: duplicate", "importReference", 200, R"({"OK":false,"DOUBLON":true,"MSG":"Déjà là"})",
        "ok=0 idRef=- message=Déjà là duplicate=1 ident=-");
    row("save: DOUBLON 3", "importReference", 200, R"({"OK":false,"DOUBLON":3})",
        "ok=0 idRef=- message= duplicate=1 ident=-");
    // An ID that is not a number, or a MSG or IDENT that is not a string, is dropped rather than
    // converted.
    row("save: ID text", "importReference", 200, R"({"OK":true,"ID":"42"})",
        "ok=1 idRef=- message= duplicate=0 ident=-");
    row("save: mistyped texts", "importReference", 200,
        R"({"OK":true,"ID":1,"MSG":5,"IDENT":null})", "ok=1 idRef=1 message= duplicate=0 ident=-");
    // Every 4xx status here is an HTTP error, including 400, 407 and 418, which Qt files under
    // other codes.
    row("save: status 404", "importReference", 404, R"({"OK":true})", "error 1: Erreur HTTP 404");
    row("save: status 400", "importReference", 400, R"({"OK":true})", "error 1: Erreur HTTP 400");
    row("save: status 401", "importReference", 401, R"({"OK":true})", "error 1: Erreur HTTP 401");
    row("save: status 407", "importReference", 407, R"({"OK":true})", "error 1: Erreur HTTP 407");
    row("save: status 418", "importReference", 418, R"({"OK":true})", "error 1: Erreur HTTP 418");
    row("save: not JSON", "importReference", 200, "OK", invalid);

    // addToDovadagraphy reads the body whatever the status and never raises; an unreadable body
    // gives ok=0 with no id. Unlike importReference, only 1, 1.0 or true counts as OK, and 2 does
    // not.
    row("line: status 500 read anyway", "addToDovadagraphy", 500,
        R"({"OK":true,"IdBiL":7,"MSG":"Ajoutée"})", "ok=1 idBiL=7 message=Ajoutée");
    row("line: status 400 read anyway", "addToDovadagraphy", 400, R"({"OK":true,"IdBiL":7})",
        "ok=1 idBiL=7 message=");
    row("line: OK 2", "addToDovadagraphy", 200, R"({"OK":2,"IdBiL":7})", "ok=0 idBiL=7 message=");
    row("line: OK 1.0", "addToDovadagraphy", 200, R"({"OK":1.0})", "ok=1 idBiL=- message=");
    row("line: IdBiL text", "addToDovadagraphy", 200, R"({"OK":1,"IdBiL":"7"})",
        "ok=1 idBiL=- message=");
    row("line: not JSON", "addToDovadagraphy", 200, "oops", "ok=0 idBiL=- message=");
    row("line: status 404 not JSON", "addToDovadagraphy", 404, "", "ok=0 idBiL=- message=");

    // updateNote likewise reads past any status. It gives false rather than an error for 2, for
    // text and for a body that is not JSON.
    row("note: OK 1", "updateNote", 200, R"({"OK":1})", "true");
    row("note: OK 2", "updateNote", 200, R"({"OK":2})", "false");
    row("note: OK text", "updateNote", 200, R"({"OK":"true"})", "false");
    row("note: status 500 read anyway", "updateNote", 500, R"({"OK":true})", "true");
    row("note: status 418 read anyway", "updateNote", 418, R"({"OK":1})", "true");
    row("note: not JSON", "updateNote", 200, "true", "false");

    // The keys are tried in turn, and the first one that yields entries is used. An empty array
    // moves on to the next key, and so does an array whose only entry has id "0" or one that holds
    // a non-object element.
    row("groups: first non-empty key", "fetchGroups", 200,
        R"({"groupes":[],"groups":[{"IdGp":"3","Titre":"A"}]})", "3:A");
    row("groups: id 0 falls through", "fetchGroups", 200,
        R"({"groupes":[{"IdGp":"0","Titre":"Z"}],"Groupes":[{"id":5,"name":"B"}]})", "5:B");
    // Once IdGp is present, even as null, it is the only id key consulted, so "id":"9" is never
    // used and that entry is dropped. Names are trimmed.
    row("groups: null counts as present", "fetchGroups", 200,
        R"({"groupes":[{"IdGp":null,"id":"9","Titre":"N"},{"IdGp":12,"Titre":" \n Nom\t"}]})",
        "12:Nom");
    row("groups: blank name dropped", "fetchGroups", 200,
        R"({"groupes":[{"IdGp":"1","Titre":" \n "},{"IdGp":"2","Nom":"B"}]})", "2:B");
    row("groups: mixed array skipped", "fetchGroups", 200,
        R"({"groupes":[{"IdGp":"1","Titre":"A"},"x"],"listGroupes":[{"ID":"4","label":"L"}]})",
        "4:L");
    // The first name key present decides: a Titre of 5 is not text, so the entry is dropped
    // instead of falling back to name. Titre is also preferred over NomGp.
    row("groups: first name key decides", "fetchGroups", 200,
        R"({"ListGroupes":[{"idGp":"1","Titre":5,"name":"X"},{"idGp":"2","NomGp":"Y","Titre":"T"}]})",
        "2:T");
    // A fractional, boolean or empty id is dropped. Ids are kept untrimmed, unlike names.
    row("groups: odd identifiers", "fetchGroups", 200,
        R"({"groupes":[{"IdGp":12.5,"Titre":"A"},{"IdGp":true,"Titre":"B"},{"IdGp":" 7 ","Titre":"C"},{"IdGp":"","Titre":"D"}]})",
        " 7 :C");
    row("groups: order and repeats kept", "fetchGroups", 200,
        R"({"groupes":[{"IdGp":"2","Titre":"B"},{"IdGp":"1","Titre":"A"},{"IdGp":"2","Titre":"B"}]})",
        "2:B|1:A|2:B");
    // Neither the OK flag nor the HTTP status stops the list from being read.
    row("groups: flag and status not consulted", "fetchGroups", 500,
        R"({"OK":false,"groupes":[{"IdGp":"1","Titre":"A"}]})", "1:A");
    row("groups: status 400 read anyway", "fetchGroups", 400,
        R"({"groupes":[{"IdGp":"1","Titre":"A"}]})", "1:A");
    // A reply with no list key, a body that is not JSON, or an object where an array belongs gives
    // an empty list, not an error.
    row("groups: expired session", "fetchGroups", 200, R"({"OK":false})", "");
    row("groups: not JSON", "fetchGroups", 200, "<html>", "");
    row("groups: not an array", "fetchGroups", 200, R"({"groupes":{"IdGp":"1","Titre":"A"}})", "");

    // Dovadagraphies come only from the lowercase "dovadagraphies" key, with ids from IdBi or idBi
    // and names only from Titre. A single non-object element empties the whole result.
    row("dovadagraphies: both id keys", "fetchDovadagraphies", 200,
        R"({"dovadagraphies":[{"IdBi":"3","Titre":"D"},{"idBi":4,"Titre":" E "}]})", "3:D|4:E");
    row("dovadagraphies: other key ignored", "fetchDovadagraphies", 200,
        R"({"Dovadagraphies":[{"IdBi":"3","Titre":"D"}]})", "");
    row("dovadagraphies: name only from Titre", "fetchDovadagraphies", 200,
        R"({"dovadagraphies":[{"IdBi":"3","Nom":"D"},{"IdBi":"4","Titre":"E","Nom":"X"}]})", "4:E");
    row("dovadagraphies: group id keys ignored", "fetchDovadagraphies", 200,
        R"({"dovadagraphies":[{"id":"3","Titre":"D"}]})", "");
    row("dovadagraphies: mixed array", "fetchDovadagraphies", 200,
        R"({"dovadagraphies":[{"IdBi":"3","Titre":"D"},5]})", "");
}

void TestServiceReplies::readings()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);

    ScriptedServer server;
    holdToken(QStringLiteral("tok"));
    auto service = serviceFor(server);
    // raw leaves the headers empty, so the server adds a JSON Content-Type and a Content-Length
    // even for bodies that are not JSON.
    server.enqueue(pathOf(operation), ScriptedReply::raw(body, status));
    // Each row builds its own server and service, so no queued reply carries over between rows.
    QCOMPARE(outcomeText(*service, operation), expected);
}

void TestServiceReplies::errorDescriptions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("description");
    QTest::addRow("auth failed") << int(VeltraError::Kind::authFailed) << "Mot de passe erroné" << 0
                                 << "Échec de connexion : Mot de passe erroné";
    QTest::addRow("auth failed, empty message")
        << int(VeltraError::Kind::authFailed) << "" << 0 << "Échec de connexion : ";
    QTest::addRow("http 0") << int(VeltraError::Kind::httpError) << "" << 0 << "Erreur HTTP 0";
    QTest::addRow("http 503") << int(VeltraError::Kind::httpError) << "" << 503
                              << "Erreur HTTP 503";
    QTest::addRow("invalid") << int(VeltraError::Kind::invalidResponse) << "" << 0
                             << "Réponse inattendue du serveur";
}

void TestServiceReplies::errorDescriptions()
{
    QFETCH(int, kind);
    QFETCH(QString, payload);
    QFETCH(int, status);
    QFETCH(QString, description);
    // Only httpError uses the status column and only authFailed uses the payload; the other
    // columns are ignored for those kinds.
    const VeltraError error =
        kind == int(VeltraError::Kind::authFailed)  ? VeltraError::authFailed(payload)
        : kind == int(VeltraError::Kind::httpError) ? VeltraError::httpError(status)
                                                    : VeltraError::invalidResponse();
    QCOMPARE(int(error.kind()), kind);
    QCOMPARE(error.description(), description);
    // what(), description() and errorDescription on the rethrown exception must all agree, so
    // every way of printing the error shows the same text.
    QCOMPARE(QString::fromUtf8(error.what()), description);
    QCOMPARE(errorDescription(std::make_exception_ptr(error)), description);
}

QTEST_GUILESS_MAIN(TestServiceReplies)
#include "tst_service_replies.moc"
