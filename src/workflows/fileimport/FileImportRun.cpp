// The save run of the file import panel, apart from the rest of the model: it is the part that
// outlives the panel.
#include "workflows/fileimport/FileImport.h"

#include "readers/RefRow.h"
#include "service/ErrorText.h"
#include "service/VeltraService.h"

#include <QJsonDocument>

namespace veltrane {

namespace {

QString savedTitle(const CslItem &item)
{
    const QJsonValue title = item.value(u"title");
    return title.isString() ? title.toString() : FileImport::untitled();
}

QString refusalReason(const ImportResult &result)
{
    return result.message.isEmpty() ? QStringLiteral("Enregistrement refusé par le service")
                                    : result.message;
}

} // namespace

QCoro::Task<> FileImport::execute(RunPlan plan, PanelServices services, QPointer<FileImport> model)
{
    // Everything below reads `plan` and `services`, held by value in this frame; the model is
    // only told, and only while it exists.
    const int total = int(plan.items.size());
    Done counts;
    for (int i = 0; i < total; ++i) {
        const CslItem &item = plan.items.at(i);
        // A JSON object always serialises; the compact form is what the service expects.
        const QString json = QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
        std::optional<ImportResult> result;
        QString failure;
        try {
            result = co_await services.service->importReference(json, plan.groupIds);
        } catch (...) {
            failure = errorDescription(std::current_exception());
        }

        std::optional<NotSaved> notSaved;
        if (result && result->ok) {
            ++counts.imported;
            if (result->idRef) {
                for (const QString &dovadaId : std::as_const(plan.dovadaIds)) {
                    try {
                        co_await services.service->addToDovadagraphy(*result->idRef, dovadaId);
                    } catch (...) {
                        // A dovadagraphy that did not take the reference leaves it saved.
                    }
                }
                if (model)
                    model->m_importedRefs.append(
                        ImportedRef{*result->idRef, result->ident, savedTitle(item)});
            }
        } else if (result && result->isDuplicate) {
            ++counts.duplicates;
            notSaved = NotSaved{item, {}, duplicateReason(), true};
        } else {
            ++counts.failed;
            notSaved = NotSaved{item, {}, result ? refusalReason(*result) : failure, false};
        }
        if (model) {
            if (notSaved) {
                notSaved->title = RefRow::title(RefEntry{{}, item, true});
                if (notSaved->title.isEmpty())
                    notSaved->title = untitled();
                model->m_notSaved.append(std::move(*notSaved));
            }
            model->entryHandled(i + 1, total);
        }
    }

    if (model)
        model->finishRun(counts);
    if (counts.duplicates >= 1)
        services.play(QStringLiteral("Son_Erreur"));
    if (counts.imported >= 1)
        services.play(QStringLiteral("Son_Validation"));
}

} // namespace veltrane
