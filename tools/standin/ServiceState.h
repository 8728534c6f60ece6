#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace veltrane {

class ServiceStateFile;

struct StandinList
{
    QString id;
    QString name;
};

struct StandinReference
{
    qint64 id = 0;
    QString ident;
    QString doi;
    QJsonObject csl;
    QString note;
    QStringList groupIds;
    QHash<QString, qint64> dovadaLines; // dovadagraphy id -> line id
};

struct StandinAccount
{
    QString email;
    QString password;
    QString name;
    QList<StandinList> groups;
    QList<StandinList> dovadagraphies;
    std::map<qint64, StandinReference> references;
    QHash<QString, int> identsUsed; // "Martin2021" -> suffixes handed out
};

// Everything the stand-in service knows, in memory: accounts with their groups,
// dovadagraphies and references, and the session tokens handed out at sign-in.
class ServiceState
{
public:
    static constexpr auto DemoEmail = "demo@veltrane.test";
    static constexpr auto DemoPassword = "veltrane";
    static constexpr auto DemoName = "Camille Martin";
    static constexpr auto DemoSavedDoi = "10.1000/vt.2018.042";

    ServiceState();
    ~ServiceState();

    // Adds the demo account, with one saved reference, unless it is already there.
    void ensureDemoAccount();
    // Adds an account with the usual groups and dovadagraphies. An account loaded from the
    // state file takes the new password and name; any other existing e-mail gives false.
    bool addAccount(const QString &email, const QString &password, const QString &name);

    // From now on every change is written to that file.
    void keepIn(std::unique_ptr<ServiceStateFile> file);
    void persist();

    // A fresh session token, or nothing when the pair does not match an account.
    std::optional<QString> signIn(const QString &email, const QString &password);
    StandinAccount *accountForToken(const QString &token);

    static StandinReference *findReference(StandinAccount &account, qint64 id);
    static StandinReference *findReferenceByDoi(StandinAccount &account, const QString &doi);
    static const StandinList *findList(const QList<StandinList> &lists, const QString &id);

    StandinReference &saveReference(StandinAccount &account, const QJsonObject &csl);
    qint64 nextLineId() { return m_nextLineId++; }

private:
    friend class ServiceStateFile;
    static QString identFor(StandinAccount &account, const QJsonObject &csl);

    std::map<QString, StandinAccount> m_accounts; // by lower-case e-mail
    QHash<QString, QString> m_sessions;           // token -> lower-case e-mail
    qint64 m_nextReferenceId = 1001;
    qint64 m_nextLineId = 5001;
    int m_nextGroupId = 12;
    int m_nextDovadaId = 3;
    QSet<QString> m_loadedEmails; // accounts read from the state file, not yet named by a flag
    std::unique_ptr<ServiceStateFile> m_file;
};

} // namespace veltrane
