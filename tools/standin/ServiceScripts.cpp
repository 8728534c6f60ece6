/*
 * Answers the seven script routes with compact JSON objects. handle replies 405 to anything but
 * POST, reads form pairs only from a URL-encoded body, then dispatches on the route name. Every
 * route except login and infologin first resolves the account from the _vtSC token, and gets a
 * session-expired failure when no account matches. The handlers read and change the shared
 * ServiceState. handle saves it after a successful reply from any route that can change it, which
 * is every route but infologin and doublon.
 */
#include "ServiceScripts.h"

#include "FormBody.h"
#include "ServiceState.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace veltrane {

namespace {

// The common error reply: OK false with the message under MSG, which the handlers return as it is.
QJsonObject failure(const QString &message)
{
    return QJsonObject{{"OK", false}, {"MSG", message}};
}

// Accepts only text that starts with a digit, so "42" gives 42, while "+42" and "-3", which
// toLongLong would take, give nothing. "42a" already fails in toLongLong, and empty text never
// reaches front().
std::optional<qint64> decimalId(const QString &text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || text.isEmpty() || !text.front().isDigit())
        return std::nullopt;
    return id;
}

// Builds one object per list, with the id under idKey and the name under Titre. Group "12" goes
// out as the number 12, while dovadagraphy "3" goes out as the string "3".
QJsonArray listArray(const QList<StandinList> &lists, const char *idKey)
{
    QJsonArray array;
    for (const StandinList &list : lists) {
        // Group identifiers go out as numbers and dovadagraphy identifiers as strings, as the
        // service's database layer happens to give them.
        const QJsonValue id =
            qstrcmp(idKey, "IdGp") == 0 ? QJsonValue(list.id.toLongLong()) : QJsonValue(list.id);
        array.append(QJsonObject{{QLatin1String(idKey), id}, {"Titre", list.name}});
    }
    return array;
}

} // namespace

// Matches the path exactly and case-sensitively, so a trailing slash or a different case gives no
// route; an unknown path yields an empty QString.
QString ServiceScripts::routeForPath(const QByteArray &path)
{
    static const QHash<QByteArray, QString> routes{
        {"/Ajax/Login.php", "login"},
        {"/Ajax/InfoLogin.php", "infologin"},
        {"/Ajax/VTReferenceDoublon.php", "doublon"},
        {"/Ajax/VTReferenceAjout.php", "ajout"},
        {"/Ajax/VTGroupeLigneAjout.php", "groupe"},
        {"/Ajax/VTDovadaLigneAjout.php", "dovada"},
        {"/Ajax/VTReferenceNoteMaj.php", "note"},
    };
    return routes.value(path);
}

HttpResponse ServiceScripts::handle(const QString &route, const HttpRequest &request)
{
    HttpResponse response;
    // This check comes before any parsing, so a GET to a script still gets a JSON failure body
    // along with the Allow header.
    if (request.method != "POST") {
        response.status = 405;
        response.extraHeaders.append(qMakePair(QByteArray("Allow"), QByteArray("POST")));
        response.body = QJsonDocument(failure(QStringLiteral("Méthode non autorisée")))
                            .toJson(QJsonDocument::Compact);
        return response;
    }
    // PHP fills its form variables only for this content type; anything else reads as no pairs.
    const bool isForm =
        request.header("Content-Type").toLower().startsWith("application/x-www-form-urlencoded");
    const FormBody form = isForm ? FormBody::parse(request.body) : FormBody();

    QJsonObject reply;
    if (route == u"login") {
        reply = login(form);
    } else if (route == u"infologin") {
        reply = infoLogin(form);
    } else if (StandinAccount *account = m_state.accountForToken(form.value("_vtSC")); !account) {
        reply = failure(QStringLiteral("Session expirée, veuillez vous reconnecter."));
    } else if (route == u"doublon") {
        reply = doublon(*account, form);
    } else if (route == u"ajout") {
        reply = ajout(*account, form);
    } else if (route == u"groupe") {
        reply = groupe(*account, form);
    } else if (route == u"dovada") {
        reply = dovada(*account, form);
    } else {
        reply = note(*account, form);
    }
    // The real service opens a PHP session on every script; the client must neither store
    // this cookie nor send it back.
    response.extraHeaders.append(
        qMakePair(QByteArray("Set-Cookie"),
                  "PHPSESSID=" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
                      "; path=/; HttpOnly"));
    response.body = QJsonDocument(reply).toJson(QJsonDocument::Compact);
    // Only successful replies are saved, so a refused duplicate in ajout or dovada writes nothing.
    // A successful login is saved because signIn has added a session.
    if (route != u"infologin" && route != u"doublon" && reply.value(u"OK").toBool())
        m_state.persist();
    return response;
}

// Both fields must be non-empty before signIn is tried. The reply carries the new token as
// sessionCon, with the account's name and its reference and dovadagraphy counts.
QJsonObject ServiceScripts::login(const FormBody &form)
{
    if (form.value("email").isEmpty() || form.value("password").isEmpty())
        return failure(
            QStringLiteral("Veuillez saisir votre adresse e-mail et votre mot de passe."));
    const auto token = m_state.signIn(form.value("email"), form.value("password"));
    if (!token)
        return failure(QStringLiteral("Adresse e-mail ou mot de passe incorrect."));
    // This cannot be null, because signIn has just mapped this token to an existing account.
    const StandinAccount *account = m_state.accountForToken(*token);
    return QJsonObject{
        {"OK", true},
        {"MSG", ""},
        {"sessionCon", *token},
        {"prenomNom", account->name},
        {"nbReferences", qint64(account->references.size())},
        {"nbDovadagraphies", qint64(account->dovadagraphies.size())},
    };
}

// Checks the token itself, because handle lets infologin through without the session guard. A
// success also lists the account's groups and dovadagraphies.
QJsonObject ServiceScripts::infoLogin(const FormBody &form)
{
    const StandinAccount *account = m_state.accountForToken(form.value("_vtSC"));
    if (!account)
        return failure(QStringLiteral("Session expirée, veuillez vous reconnecter."));
    return QJsonObject{
        {"OK", true},
        {"prenomNom", account->name},
        {"nbReferences", qint64(account->references.size())},
        {"nbDovadagraphies", qint64(account->dovadagraphies.size())},
        {"groupes", listArray(account->groups, "IdGp")},
        {"dovadagraphies", listArray(account->dovadagraphies, "IdBi")},
    };
}

// The Reference field holds a JSON object, and only its DOI is used. A missing or blank DOI never
// matches, so the reply is then existe false.
QJsonObject ServiceScripts::doublon(StandinAccount &account, const FormBody &form)
{
    const QJsonDocument payload = QJsonDocument::fromJson(form.value("Reference").toUtf8());
    if (!payload.isObject())
        return failure(QStringLiteral("Référence illisible."));
    const StandinReference *existing =
        ServiceState::findReferenceByDoi(account, payload.object().value(u"DOI").toString());
    if (!existing)
        return QJsonObject{{"OK", true}, {"existe", false}};
    return QJsonObject{
        {"OK", true}, {"existe", true}, {"IdRef", existing->id}, {"IDENT", existing->ident}};
}

// Repeats the doublon lookup first and refuses a duplicate with OK false, DOUBLON true and the
// existing ID and IDENT. Otherwise the reference is stored with a fresh ID and a generated IDENT.
QJsonObject ServiceScripts::ajout(StandinAccount &account, const FormBody &form)
{
    const QJsonDocument payload = QJsonDocument::fromJson(form.value("Reference").toUtf8());
    if (!payload.isObject())
        return failure(QStringLiteral("Référence illisible."));
    const QJsonObject csl = payload.object();
    if (const StandinReference *existing =
            ServiceState::findReferenceByDoi(account, csl.value(u"DOI").toString())) {
        return QJsonObject{
            {"OK", false},
            {"DOUBLON", true},
            {"MSG", QStringLiteral("Cette référence est déjà présente dans votre dovadathèque.")},
            {"ID", existing->id},
            {"IDENT", existing->ident},
        };
    }
    const StandinReference &saved = m_state.saveReference(account, csl);
    return QJsonObject{
        {"OK", true},     {"DOUBLON", false},     {"MSG", QStringLiteral("Référence enregistrée.")},
        {"ID", saved.id}, {"IDENT", saved.ident},
    };
}

// IdRef must name one of this account's references, and IdGps one of its groups. Adding a group
// the reference already has still succeeds and leaves a single entry.
QJsonObject ServiceScripts::groupe(StandinAccount &account, const FormBody &form)
{
    const auto idRef = decimalId(form.value("IdRef"));
    StandinReference *reference = idRef ? ServiceState::findReference(account, *idRef) : nullptr;
    if (!reference)
        return failure(QStringLiteral("Référence inconnue."));
    const QString groupId = form.value("IdGps");
    if (!ServiceState::findList(account.groups, groupId))
        return failure(QStringLiteral("Groupe inconnu."));
    if (!reference->groupIds.contains(groupId))
        reference->groupIds.append(groupId);
    return QJsonObject{{"OK", true}, {"MSG", QStringLiteral("Référence ajoutée au groupe.")}};
}

QJsonObject ServiceScripts::dovada(StandinAccount &account, const FormBody &form)
{
    const auto idRef = decimalId(form.value("IdRef"));
    StandinReference *reference = idRef ? ServiceState::findReference(account, *idRef) : nullptr;
    if (!reference)
        return failure(QStringLiteral("Référence inconnue."));
    const QString dovadaId = form.value("IdBi");
    if (!ServiceState::findList(account.dovadagraphies, dovadaId))
        return failure(QStringLiteral("Dovadagraphie inconnue."));
    // Unlike groupe, a repeat is refused with OK false, but the reply still carries the existing
    // line id.
    if (reference->dovadaLines.contains(dovadaId))
        return QJsonObject{
            {"OK", false},
            {"MSG", QStringLiteral("Cette référence figure déjà dans cette dovadagraphie.")},
            {"IdBiL", reference->dovadaLines.value(dovadaId)},
        };
    // Line ids come from one counter shared by all accounts, which starts at 5001 in a fresh
    // state.
    const qint64 line = m_state.nextLineId();
    reference->dovadaLines.insert(dovadaId, line);
    return QJsonObject{{"OK", true},
                       {"MSG", QStringLiteral("Référence ajoutée à la dovadagraphie.")},
                       {"IdBiL", line}};
}

QJsonObject ServiceScripts::note(StandinAccount &account, const FormBody &form)
{
    const auto idRef = decimalId(form.value("IdRef"));
    StandinReference *reference = idRef ? ServiceState::findReference(account, *idRef) : nullptr;
    if (!reference)
        return failure(QStringLiteral("Référence inconnue."));
    // A form without a Note pair is refused. An empty Note value is stored as the empty string.
    if (!form.contains("Note"))
        return failure(QStringLiteral("Note manquante."));
    reference->note = form.value("Note");
    // The stored note is echoed back so that people reading the traffic can see what arrived.
    return QJsonObject{
        {"OK", true}, {"MSG", QStringLiteral("Note enregistrée.")}, {"Note", reference->note}};
}

} // namespace veltrane
