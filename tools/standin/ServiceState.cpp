#include "ServiceState.h"

#include "ServiceStateFile.h"
#include "StandinLog.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace veltrane {

namespace {

// Trims as well as lower-casing, so " 10.1000/ABC" and "10.1000/abc" count as the same DOI.
QString normalizedDoi(const QString &doi)
{
    // DOIs are matched without regard to case, as the DOI system itself does.
    return doi.trimmed().toLower();
}

// Takes the first author. It falls back to the first editor when there is no author or the first
// author has neither a family nor a literal name. Only the first person of each role is looked at.
QString identBase(const QJsonObject &csl)
{
    QString name;
    for (const char *role : {"author", "editor"}) {
        const QJsonArray people = csl.value(QLatin1String(role)).toArray();
        if (people.isEmpty())
            continue;
        const QJsonObject first = people.first().toObject();
        name = first.value(u"family").toString();
        if (name.isEmpty())
            name = first.value(u"literal").toString();
        if (!name.isEmpty())
            break;
    }
    // Identifiers are typed by hand inside square brackets, so they keep to ASCII letters and
    // digits: accents are folded away and spaces, hyphens and apostrophes dropped.
    QString folded;
    // The decomposed form splits accents off their letters, so the ASCII test keeps the base
    // letter. For example, "Éloi-Dupré" gives "EloiDupre", and "van der Berg" gives "vanderBerg"
    // and then "VanderBerg".
    for (const QChar c : name.normalized(QString::NormalizationForm_D)) {
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            folded += c;
    }
    // A name with no ASCII letters or digits at all, such as one in Greek script, keeps its own
    // letters and digits instead of falling to "Anonyme".
    if (folded.isEmpty()) {
        for (const QChar c : name) {
            if (c.isLetterOrNumber())
                folded += c;
        }
    }
    if (folded.isEmpty())
        return QStringLiteral("Anonyme");
    folded[0] = folded[0].toUpper();
    return folded;
}

// Tries, in turn, a numeric first date part, a string one, and a four-digit run in raw or literal,
// before settling on "sd". For example, a raw value of "printemps 2019" gives "2019".
QString identYear(const QJsonObject &csl)
{
    const QJsonObject issued = csl.value(u"issued").toObject();
    const QJsonValue year = issued.value(u"date-parts").toArray().first().toArray().first();
    if (year.isDouble())
        return QString::number(year.toInteger());
    if (year.isString() && !year.toString().isEmpty())
        return year.toString();
    static const QRegularExpression fourDigits(QStringLiteral("\\b(\\d{4})\\b"));
    for (const char *key : {"raw", "literal"}) {
        const auto match = fourDigits.match(issued.value(QLatin1String(key)).toString());
        if (match.hasMatch())
            return match.captured(1);
    }
    return QStringLiteral("sd"); // "sans date"
}

// Bijective base 26. Index 27 becomes 28. Decremented to 27 it gives "b" and leaves 1, which
// decrements to 0 and gives "a", so the result is "ab".
QString suffixLetters(int index)
{
    // 0 -> a, 25 -> z, 26 -> aa, ...
    QString letters;
    ++index;
    while (index > 0) {
        --index;
        letters.prepend(QChar(u'a' + index % 26));
        index /= 26;
    }
    return letters;
}

} // namespace

ServiceState::ServiceState()
{
    ensureDemoAccount();
}

ServiceState::~ServiceState() = default;

// Saves at once, so the file holds the current state even before the first change.
void ServiceState::keepIn(std::unique_ptr<ServiceStateFile> file)
{
    m_file = std::move(file);
    persist();
}

// Does nothing until keepIn has given a file. A failed save is only logged, so the request that
// caused it is still answered.
void ServiceState::persist()
{
    QString error;
    if (m_file && !m_file->save(*this, &error))
        qCWarning(lcStandin) << error;
}

void ServiceState::ensureDemoAccount()
{
    if (m_accounts.count(QString::fromLatin1(DemoEmail)))
        return;
    addAccount(QString::fromLatin1(DemoEmail), QString::fromLatin1(DemoPassword),
               QString::fromLatin1(DemoName));
    // The demo account already holds one reference, so the duplicate warning can be seen.
    StandinAccount &demo = m_accounts.at(QString::fromLatin1(DemoEmail));
    // Saved through saveReference like any other reference, so in a fresh state it takes id 1001
    // and an ident ending in "a".
    saveReference(
        demo, QJsonObject{
                  {"type", "article-journal"},
                  {"DOI", QString::fromLatin1(DemoSavedDoi)},
                  {"title", "Les dovadagraphies partagées en sciences du langage"},
                  {"container-title", "Revue de linguistique appliquée"},
                  {"author", QJsonArray{QJsonObject{{"family", "Martin"}, {"given", "Camille"}}}},
                  {"issued", QJsonObject{{"date-parts", QJsonArray{QJsonArray{2018}}}}},
              });
}

bool ServiceState::addAccount(const QString &email, const QString &password, const QString &name)
{
    const QString key = email.trimmed().toLower();
    if (key.isEmpty())
        return false;
    if (const auto existing = m_accounts.find(key); existing != m_accounts.end()) {
        // An existing e-mail is accepted only once, and only for an account read from the state
        // file. remove succeeds the first time and forgets the key, so a second call, or one for
        // an account created in this run, gives false.
        if (!m_loadedEmails.remove(key))
            return false;
        existing->second.password = password;
        existing->second.name = name;
        return true;
    }
    StandinAccount account;
    account.email = email.trimmed();
    account.password = password;
    account.name = name;
    // Group and dovadagraphy ids come from counters shared by all accounts. The demo account, the
    // first one made in a fresh state, gets groups 12 to 14 and dovadagraphies 3 and 4.
    for (const char *title :
         {"Équipe Lexique et discours", "Séminaire doctoral 2026", "Lectures partagées"})
        account.groups.append({QString::number(m_nextGroupId++), QString::fromUtf8(title)});
    for (const char *title : {"Thèse — chapitre 2", "Article pour la revue Langages"})
        account.dovadagraphies.append(
            {QString::number(m_nextDovadaId++), QString::fromUtf8(title)});
    m_accounts.emplace(key, std::move(account));
    return true;
}

std::optional<QString> ServiceState::signIn(const QString &email, const QString &password)
{
    const auto it = m_accounts.find(email.trimmed().toLower());
    if (it == m_accounts.end() || it->second.password != password)
        return std::nullopt;
    // Takes 128 random bits from the system generator and writes them as 32 hex characters. Each
    // sign-in adds a new token, and earlier tokens stay valid.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    const QString token = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex());
    m_sessions.insert(token, it->first);
    return token;
}

StandinAccount *ServiceState::accountForToken(const QString &token)
{
    const auto session = m_sessions.constFind(token);
    if (token.isEmpty() || session == m_sessions.constEnd())
        return nullptr;
    const auto it = m_accounts.find(*session);
    return it == m_accounts.end() ? nullptr : &it->second;
}

StandinReference *ServiceState::findReference(StandinAccount &account, qint64 id)
{
    const auto it = account.references.find(id);
    return it == account.references.end() ? nullptr : &it->second;
}

StandinReference *ServiceState::findReferenceByDoi(StandinAccount &account, const QString &doi)
{
    const QString wanted = normalizedDoi(doi);
    if (wanted.isEmpty())
        return nullptr;
    // A linear scan comparing normalized forms, since stored DOIs keep the case and spacing they
    // were saved with.
    for (auto &[id, reference] : account.references) {
        if (normalizedDoi(reference.doi) == wanted)
            return &reference;
    }
    return nullptr;
}

const StandinList *ServiceState::findList(const QList<StandinList> &lists, const QString &id)
{
    for (const StandinList &list : lists) {
        if (list.id == id)
            return &list;
    }
    return nullptr;
}

StandinReference &ServiceState::saveReference(StandinAccount &account, const QJsonObject &csl)
{
    StandinReference reference;
    reference.id = m_nextReferenceId++;
    reference.ident = identFor(account, csl);
    reference.doi = csl.value(u"DOI").toString();
    reference.csl = csl;
    const qint64 id = reference.id;
    // The returned reference lives in the account's std::map, so it stays valid across later
    // insertions.
    return account.references.insert_or_assign(id, std::move(reference)).first->second;
}

QString ServiceState::identFor(StandinAccount &account, const QJsonObject &csl)
{
    const QString base = identBase(csl) + identYear(csl);
    // Counts per base within the account. For example, two references that both build the base
    // "Dupre2018" get "Dupre2018a" and then "Dupre2018b".
    const int used = account.identsUsed.value(base);
    account.identsUsed.insert(base, used + 1);
    return base + suffixLetters(used);
}

} // namespace veltrane
