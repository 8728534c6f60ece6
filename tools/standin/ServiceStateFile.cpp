/*
 * Converts a ServiceState to and from one JSON document at a fixed path, reaching the state's
 * private members as its friend. load replaces accounts and sessions wholesale but only raises the
 * id counters. It then marks every loaded account, so that addAccount may update each one once.
 * save writes the whole state each time through QSaveFile and then limits the file to its owner.
 */
#include "ServiceStateFile.h"

#include "ServiceState.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace veltrane {

namespace {

QJsonArray listsToJson(const QList<StandinList> &lists)
{
    QJsonArray array;
    for (const StandinList &list : lists)
        array.append(QJsonObject{{"id", list.id}, {"name", list.name}});
    return array;
}

// Missing id or name fields become empty strings.
QList<StandinList> listsFromJson(const QJsonArray &array)
{
    QList<StandinList> lists;
    for (const QJsonValue &value : array)
        lists.append({value[u"id"].toString(), value[u"name"].toString()});
    return lists;
}

// Line ids are written as an object keyed by dovadagraphy id, for example {"3": 5001}.
QJsonObject referenceToJson(const StandinReference &reference)
{
    QJsonObject lines;
    for (auto it = reference.dovadaLines.cbegin(); it != reference.dovadaLines.cend(); ++it)
        lines.insert(it.key(), it.value());
    return QJsonObject{
        {"id", reference.id},     {"ident", reference.ident},
        {"doi", reference.doi},   {"csl", reference.csl},
        {"note", reference.note}, {"groupIds", QJsonArray::fromStringList(reference.groupIds)},
        {"dovadaLines", lines}};
}

// Missing keys give 0 or empty values rather than an error.
StandinReference referenceFromJson(const QJsonObject &json)
{
    StandinReference reference;
    reference.id = json[u"id"].toInteger();
    reference.ident = json[u"ident"].toString();
    reference.doi = json[u"doi"].toString();
    reference.csl = json[u"csl"].toObject();
    reference.note = json[u"note"].toString();
    for (const QJsonValue &id : json[u"groupIds"].toArray())
        reference.groupIds.append(id.toString());
    const QJsonObject lines = json[u"dovadaLines"].toObject();
    for (auto it = lines.begin(); it != lines.end(); ++it)
        reference.dovadaLines.insert(it.key(), it.value().toInteger());
    return reference;
}

} // namespace

bool ServiceStateFile::load(ServiceState &state, bool *found, QString *error) const
{
    QFile file(m_path);
    *found = file.exists();
    if (!*found)
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonObject root = document.object();
    // An object without an accounts array is refused. When the JSON parses but has the wrong
    // shape, the detail in parentheses is Qt's no-error text.
    if (!document.isObject() || !root[u"accounts"].isArray()) {
        *error = QStringLiteral("%1 is not a state file of the stand-in (%2)")
                     .arg(m_path, parseError.errorString());
        return false;
    }
    // Cleared only after the document has been accepted, so a refused file leaves the state as it
    // was. Accepting a file also drops the demo account the constructor made.
    state.m_accounts.clear();
    state.m_sessions.clear();
    for (const QJsonValue &value : root[u"accounts"].toArray()) {
        const QJsonObject json = value.toObject();
        StandinAccount account;
        account.email = json[u"email"].toString();
        account.password = json[u"password"].toString();
        account.name = json[u"name"].toString();
        account.groups = listsFromJson(json[u"groups"].toArray());
        account.dovadagraphies = listsFromJson(json[u"dovadagraphies"].toArray());
        for (const QJsonValue &reference : json[u"references"].toArray()) {
            StandinReference loaded = referenceFromJson(reference.toObject());
            const qint64 id = loaded.id;
            // A repeated reference id keeps the later entry.
            account.references.insert_or_assign(id, std::move(loaded));
        }
        const QJsonObject idents = json[u"identsUsed"].toObject();
        for (auto it = idents.begin(); it != idents.end(); ++it)
            account.identsUsed.insert(it.key(), it.value().toInt());
        // Accounts are keyed by their lower-cased stored e-mail. An account without an e-mail is
        // dropped, and a repeated e-mail keeps the later account.
        const QString key = account.email.toLower();
        if (!key.isEmpty())
            state.m_accounts.insert_or_assign(key, std::move(account));
    }
    const QJsonObject sessions = root[u"sessions"].toObject();
    for (auto it = sessions.begin(); it != sessions.end(); ++it)
        state.m_sessions.insert(it.key(), it.value().toString());
    // Counters only move up. A missing key reads as 0 and keeps the current value, while a file
    // value of 1005 against 1002 here gives 1005.
    state.m_nextReferenceId =
        std::max(state.m_nextReferenceId, root[u"nextReferenceId"].toInteger());
    state.m_nextLineId = std::max(state.m_nextLineId, root[u"nextLineId"].toInteger());
    state.m_nextGroupId = std::max(state.m_nextGroupId, root[u"nextGroupId"].toInt());
    state.m_nextDovadaId = std::max(state.m_nextDovadaId, root[u"nextDovadaId"].toInt());
    // Each loaded account may then be updated once through addAccount.
    state.m_loadedEmails.clear();
    for (const auto &[key, account] : state.m_accounts)
        state.m_loadedEmails.insert(key);
    return true;
}

bool ServiceStateFile::save(const ServiceState &state, QString *error) const
{
    QJsonArray accounts;
    for (const auto &[key, account] : state.m_accounts) {
        QJsonArray references;
        for (const auto &[id, reference] : account.references)
            references.append(referenceToJson(reference));
        QJsonObject idents;
        for (auto it = account.identsUsed.cbegin(); it != account.identsUsed.cend(); ++it)
            idents.insert(it.key(), it.value());
        accounts.append(QJsonObject{{"email", account.email},
                                    {"password", account.password},
                                    {"name", account.name},
                                    {"groups", listsToJson(account.groups)},
                                    {"dovadagraphies", listsToJson(account.dovadagraphies)},
                                    {"references", references},
                                    {"identsUsed", idents}});
    }
    QJsonObject sessions;
    // Sessions are saved too, so tokens already handed out keep working after a restart.
    for (auto it = state.m_sessions.cbegin(); it != state.m_sessions.cend(); ++it)
        sessions.insert(it.key(), it.value());
    const QJsonObject root{{"accounts", accounts},
                           {"sessions", sessions},
                           {"nextReferenceId", state.m_nextReferenceId},
                           {"nextLineId", state.m_nextLineId},
                           {"nextGroupId", state.m_nextGroupId},
                           {"nextDovadaId", state.m_nextDovadaId}};
    // Written whole and renamed into place, so a kill in the middle leaves the old file.
    QSaveFile file(m_path);
    // If opening, writing or committing fails, the method returns the error, and the previous file
    // stays as it was.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(m_path, file.errorString());
        return false;
    }
    // It holds passwords and live session tokens.
    QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace veltrane
