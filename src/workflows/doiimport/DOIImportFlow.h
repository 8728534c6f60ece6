#pragma once

#include "service/VeltraDovadagraphy.h"
#include "service/VeltraGroup.h"
#include "workflows/PanelServices.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

namespace veltrane {

class VeltraService;

// The DOI import workflow apart from any widget: the phase on display, the transitions the
// user's actions make, and the fetch and save tasks that end each busy phase.
//
// A task belongs to the phase that started it. Once that phase has gone (the user cancelled,
// retried, or closed the window) the task never changes the phase again; a save already sent
// still completes, unseen.
class DOIImportFlow : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        friend bool operator==(const Entry &, const Entry &) = default;
    };
    struct Loading
    {
        QString doi;
        friend bool operator==(const Loading &, const Loading &) = default;
    };
    struct Confirmation
    {
        QString doi;
        std::optional<QJsonObject> csl;
        QList<VeltraGroup> groups;
        QList<VeltraDovadagraphy> dovadas;
        bool isDuplicate = false;
        friend bool operator==(const Confirmation &, const Confirmation &) = default;
    };
    struct Importing
    {
        QString doi;
        std::optional<QJsonObject> csl;
        QList<QString> groupIds;
        QList<QString> dovadaIds;
        friend bool operator==(const Importing &, const Importing &) = default;
    };
    struct Managed
    {
        qint64 idRef = 0;
        std::optional<QString> ident;
        friend bool operator==(const Managed &, const Managed &) = default;
    };
    struct Failed
    {
        QString message;
        std::optional<QString> retryDoi;
        friend bool operator==(const Failed &, const Failed &) = default;
    };
    using Phase = std::variant<Entry, Loading, Confirmation, Importing, Managed, Failed>;

    static QString duplicateText();

    // Starts in `initial`; a loading phase starts its fetch at once.
    DOIImportFlow(PanelServices services, std::function<void()> onClose, Phase initial,
                  QObject *parent = nullptr);
    ~DOIImportFlow() override;

    const Phase &phase() const { return m_phase; }
    const PanelServices &services() const { return m_services; }

    // The user's actions; each applies only in the phase that offers it.
    // Entry: the cleaned DOI, or the empty text for "Annuler" (which closes the panel).
    void enterDOI(const QString &doi);
    // Loading: "Annuler" goes back to the entry.
    void cancelLoading();
    // Confirmation: "Enregistrer" with the chosen groups and dovadagraphies.
    void save(const QSet<QString> &groupIds, const QSet<QString> &dovadaIds);
    // Failed: "Réessayer", when the failure offers it.
    void retry();
    // "Annuler" of the confirmation, "Fermer", "Terminé": the panel's close action.
    void close();
    // The window has closed: no running task may change the phase any more.
    void end();

    // The two tasks, started on entering the loading and the importing phase.
    QCoro::Task<> fetch(QString doi);
    QCoro::Task<> doImport(QString doi, std::optional<QJsonObject> csl, QList<QString> groupIds,
                           QList<QString> dovadaIds);

    // What the confirmation shows and the save sends.
    static std::optional<QString> cslAuthors(const std::optional<QJsonObject> &csl);
    static std::optional<QString> cslYear(const std::optional<QJsonObject> &csl);
    // The value of `key` when it is text.
    static std::optional<QString> cslText(const std::optional<QJsonObject> &csl,
                                          QLatin1StringView key);
    // The compact JSON text sent by the save.
    static QString savePayload(const QString &doi, const std::optional<QJsonObject> &csl);

signals:
    void phaseChanged();

private:
    void setPhase(Phase phase);
    bool isCurrent(quint64 generation) const { return generation == m_generation; }

    PanelServices m_services;
    std::function<void()> m_onClose;
    Phase m_phase;
    // Moves on with every phase change and when the window closes; a task remembers the value
    // it started with.
    quint64 m_generation = 0;
};

} // namespace veltrane
