#include "workflows/doiimport/DOIImportFlow.h"

#include "service/ErrorText.h"
#include "service/VeltraService.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>

namespace veltrane {

namespace {

Q_LOGGING_CATEGORY(lcDOIImport, "veltrane.workflows.doiimport", QtWarningMsg)

} // namespace

QString DOIImportFlow::duplicateText()
{
    return QStringLiteral("Cette référence est déjà présente dans votre dovadathèque.");
}

DOIImportFlow::DOIImportFlow(PanelServices services, std::function<void()> onClose, Phase initial,
                             QObject *parent)
    : QObject(parent), m_services(services), m_onClose(std::move(onClose))
{
    setPhase(std::move(initial));
}

DOIImportFlow::~DOIImportFlow() = default;

void DOIImportFlow::enterDOI(const QString &doi)
{
    if (!std::holds_alternative<Entry>(m_phase))
        return;
    if (doi.isEmpty())
        close();
    else
        setPhase(Loading{doi});
}

void DOIImportFlow::cancelLoading()
{
    if (std::holds_alternative<Loading>(m_phase))
        setPhase(Entry{});
}

void DOIImportFlow::save(const QSet<QString> &groupIds, const QSet<QString> &dovadaIds)
{
    const auto *confirmation = std::get_if<Confirmation>(&m_phase);
    if (!confirmation)
        return;
    setPhase(Importing{confirmation->doi, confirmation->csl, groupIds.values(), dovadaIds.values()});
}

void DOIImportFlow::retry()
{
    const auto *failed = std::get_if<Failed>(&m_phase);
    if (failed && failed->retryDoi)
        setPhase(Loading{*failed->retryDoi});
}

void DOIImportFlow::close()
{
    if (m_onClose)
        m_onClose();
}

void DOIImportFlow::end()
{
    ++m_generation;
}

void DOIImportFlow::setPhase(Phase phase)
{
    ++m_generation;
    m_phase = std::move(phase);
    // Each entry into a busy phase starts its own task; it runs on by itself and looks at the
    // generation before touching the phase again.
    if (const auto *loading = std::get_if<Loading>(&m_phase)) {
        QCoro::Task<> task = fetch(loading->doi);
        Q_UNUSED(task)
    } else if (const auto *importing = std::get_if<Importing>(&m_phase)) {
        QCoro::Task<> task =
            doImport(importing->doi, importing->csl, importing->groupIds, importing->dovadaIds);
        Q_UNUSED(task)
    }
    emit phaseChanged();
}

QCoro::Task<> DOIImportFlow::fetch(QString doi)
{
    const quint64 generation = m_generation;
    const QPointer<DOIImportFlow> self(this);
    VeltraService &service = m_services.serviceOrShared();

    // The three start together so that the confirmation waits for the slowest, not the sum.
    QCoro::Task<QString> cslTask = service.fetchCSL(doi);
    QCoro::Task<QList<VeltraGroup>> groupsTask = service.fetchGroups();
    QCoro::Task<QList<VeltraDovadagraphy>> dovadasTask = service.fetchDovadagraphies();

    // Awaited in this order, and the first failure in it is shown at once: the CSL's before the
    // lists'. The operations still running then end unseen; they only read, so nothing is lost.
    std::exception_ptr failure;
    QString cslText;
    QList<VeltraGroup> groups;
    QList<VeltraDovadagraphy> dovadas;
    try {
        cslText = co_await cslTask;
        groups = co_await groupsTask;
        dovadas = co_await dovadasTask;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !self->isCurrent(generation)) {
        qCDebug(lcDOIImport) << "fetch of" << doi << "ended after its phase had gone";
        co_return;
    }
    if (failure) {
        self->setPhase(Failed{errorDescription(failure), doi});
        co_return;
    }

    std::optional<qint64> existing;
    try {
        existing = co_await service.checkDuplicate(doi);
    } catch (...) {
        // The duplicate check only adds a warning: a failed check reads as a new reference.
    }
    if (!self || !self->isCurrent(generation))
        co_return;
    const bool isDuplicate = existing.has_value();
    if (isDuplicate)
        self->m_services.play(QStringLiteral("Son_Erreur"));

    std::optional<QJsonObject> csl;
    const QJsonDocument document = QJsonDocument::fromJson(cslText.toUtf8());
    if (document.isObject())
        csl = document.object();
    self->setPhase(
        Confirmation{doi, std::move(csl), std::move(groups), std::move(dovadas), isDuplicate});
}

QCoro::Task<> DOIImportFlow::doImport(QString doi, std::optional<QJsonObject> csl,
                                      QList<QString> groupIds, QList<QString> dovadaIds)
{
    const quint64 generation = m_generation;
    const QPointer<DOIImportFlow> self(this);
    // The service outlives every panel; from here on only copies and `self` are used.
    VeltraService *service = &m_services.serviceOrShared();

    ImportResult result;
    try {
        result = co_await service->importReference(savePayload(doi, csl), groupIds);
    } catch (...) {
        if (self && self->isCurrent(generation))
            self->setPhase(Failed{errorDescription(std::current_exception()), doi});
        co_return;
    }

    if (result.ok && result.idRef) {
        // The reference is saved: it goes into the chosen dovadagraphies even when the panel
        // has gone meanwhile, one after the other, whatever each addition answers.
        for (const QString &dovadaId : std::as_const(dovadaIds)) {
            try {
                co_await service->addToDovadagraphy(*result.idRef, dovadaId);
            } catch (...) {
                qCDebug(lcDOIImport) << "adding to dovadagraphy" << dovadaId << "failed";
            }
        }
        if (!self || !self->isCurrent(generation))
            co_return;
        self->m_services.play(QStringLiteral("Son_Validation"));
        self->setPhase(Managed{*result.idRef, result.ident});
        co_return;
    }
    if (!self || !self->isCurrent(generation))
        co_return;
    if (result.isDuplicate) {
        self->m_services.play(QStringLiteral("Son_Erreur"));
        self->setPhase(Failed{duplicateText(), std::nullopt});
        co_return;
    }
    self->setPhase(Failed{result.message.isEmpty() ? QStringLiteral("Échec de l'enregistrement")
                                                   : result.message,
                          doi});
}

} // namespace veltrane
