// Saving references, placing them in groups and dovadagraphies, and their notes.
#include "service/VeltraService.h"

#include "service/FormEncoding.h"
#include "service/ReplyReading.h"
#include "service/VeltraError.h"

#include <QJsonDocument>

namespace veltrane {

// Sends the DOI as a compact one-key JSON object in the form field Reference, with the session
// token when one is held. When "existe" fails booleanRule the result is empty. Otherwise it is the
// IdRef integer, which is itself empty when reply::integer finds none.
QCoro::Task<std::optional<qint64>> VeltraService::checkDuplicate(QString doi)
{
    const QByteArray payload =
        QJsonDocument(QJsonObject{{QStringLiteral("DOI"), doi}}).toJson(QJsonDocument::Compact);
    FormBody body;
    body.text("Reference", QString::fromUtf8(payload));
    const HttpOutcome outcome = co_await postForm(QStringLiteral("Ajax/VTReferenceDoublon.php"),
                                                  withSessionParameter(body.bytes()));
    // okReplyObject throws VeltraError for a reply that is not HTTP, not 200, or not a JSON
    // object. So this query fails loudly, where addToDovadagraphy and updateNote return a default
    // instead.
    const QJsonObject reply = okReplyObject(outcome);
    if (!reply::booleanRule(reply.value(QLatin1String("existe"))))
        co_return std::nullopt;
    co_return reply::integer(reply, QStringLiteral("IdRef"));
}

// Compact serialisation matches the one-object text the string overload sends unchanged.
QCoro::Task<ImportResult> VeltraService::importReference(QJsonObject csl, QList<QString> groupIds)
{
    co_return co_await importReference(
        QString::fromUtf8(QJsonDocument(csl).toJson(QJsonDocument::Compact)), std::move(groupIds));
}

QCoro::Task<ImportResult> VeltraService::importReference(QString cslJson, QList<QString> groupIds)
{
    FormBody body;
    body.text("Reference", cslJson);
    const HttpOutcome outcome =
        co_await postForm(QStringLiteral("Ajax/VTReferenceAjout.php"),
                          withSessionParameter(body.bytes()), Delivery::AtMostOnce);
    // Unlike the other scripts, a reply that is not HTTP reads as an unexpected reply here.
    if (!outcome.isHttp)
        throw VeltraError::invalidResponse();
    const QJsonObject reply = okReplyObject(outcome);

    ImportResult result;
    result.ok = reply::fullRule(reply.value(QLatin1String("OK")));
    result.idRef = reply::integer(reply, QStringLiteral("ID"));
    result.message = reply::text(reply, QStringLiteral("MSG")).value_or(QString());
    result.isDuplicate = reply::fullRule(reply.value(QLatin1String("DOUBLON")));
    result.ident = reply::text(reply, QStringLiteral("IDENT"));

    // Groups are placed only when OK passes fullRule and an ID came back. Each placement is
    // awaited before the next, and addToGroup swallows its own failures, so the result is returned
    // whatever the placements do.
    if (result.ok && result.idRef) {
        for (const QString &groupId : groupIds) {
            // Empty ids and "0" are skipped, the two values a VeltraGroup id never takes. For
            // example, {"", "0", "12"} sends a single request, for "12".
            if (groupId.isEmpty() || groupId == QLatin1String("0"))
                continue;
            co_await addToGroup(*result.idRef, groupId);
        }
    }
    co_return result;
}

QCoro::Task<> VeltraService::addToGroup(qint64 idRef, QString groupId)
{
    FormBody body;
    body.integer("IdRef", idRef).text("IdGps", groupId);
    // The reference stays saved whatever happens to its placement: nothing of the reply is read.
    try {
        co_await postForm(QStringLiteral("Ajax/VTGroupeLigneAjout.php"),
                          withSessionParameter(body.bytes()), Delivery::AtMostOnce);
    } catch (...) {
    }
}

QCoro::Task<DovadagraphyLineResult> VeltraService::addToDovadagraphy(qint64 idRef, QString dovadaId)
{
    FormBody body;
    body.integer("IdRef", idRef).text("IdBi", dovadaId);
    const HttpOutcome outcome =
        co_await postForm(QStringLiteral("Ajax/VTDovadaLigneAjout.php"),
                          withSessionParameter(body.bytes()), Delivery::AtMostOnce);
    DovadagraphyLineResult result;
    // A body that is not a JSON object gives a default result instead of throwing. That covers an
    // error page and a body dropped for size. Transport failures from postForm still throw.
    const auto reply = reply::object(outcome.body);
    if (!reply)
        co_return result;
    result.ok = reply::booleanRule(reply->value(QLatin1String("OK")));
    result.message = reply::text(*reply, QStringLiteral("MSG")).value_or(QString());
    result.idBiL = reply::integer(*reply, QStringLiteral("IdBiL"));
    co_return result;
}

QCoro::Task<bool> VeltraService::updateNote(qint64 idRef, QString note)
{
    FormBody body;
    body.integer("IdRef", idRef).text("Note", note);
    // Sent with the default MayResend delivery, unlike the other writes here, so Qt may send it
    // again after a connection closes early.
    const HttpOutcome outcome = co_await postForm(QStringLiteral("Ajax/VTReferenceNoteMaj.php"),
                                                  withSessionParameter(body.bytes()));
    const auto reply = reply::object(outcome.body);
    // False both when the body is not a JSON object and when OK fails booleanRule.
    co_return reply && reply::booleanRule(reply->value(QLatin1String("OK")));
}

} // namespace veltrane
