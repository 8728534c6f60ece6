#include "workflows/shared/ManageFieldsModel.h"

#include "service/VeltraService.h"
#include "workflows/shared/FeedbackTimers.h"

#include <QPointer>

namespace veltrane {

ManageFieldsModel::ManageFieldsModel(qint64 idRef, std::optional<QString> ident,
                                     PanelServices services, QObject *parent)
    : QObject(parent), m_idRef(idRef), m_ident(std::move(ident)), m_services(services)
{
}

QString ManageFieldsModel::copyText() const
{
    return QLatin1Char('[') + m_ident.value_or(QString()) + QLatin1Char(']');
}

QString ManageFieldsModel::copySpokenName() const
{
    return QStringLiteral("Copier l'identifiant ") + m_ident.value_or(QString());
}

void ManageFieldsModel::markCopied()
{
    m_services.play(QStringLiteral("Son_Copier"));
    m_copied = true;
    emit changed();
    // Each copy has its own timer: a second copy does not extend the first one's feedback.
    timers().start(feedbackDuration, this, [this] {
        m_copied = false;
        emit changed();
    });
}

QCoro::Task<> ManageFieldsModel::saveNote()
{
    const QPointer<ManageFieldsModel> self(this);
    VeltraService &service = m_services.serviceOrShared();
    bool saved = false;
    try {
        saved = co_await service.updateNote(m_idRef, m_note);
    } catch (...) {
        // A failed request reads as a refused note: no message, no sound.
    }
    if (!self)
        co_return;
    // A refusal also hides the feedback of an earlier save still on display.
    self->m_noteSaved = saved;
    emit self->changed();
    if (!saved)
        co_return;
    self->m_services.play(QStringLiteral("Son_Validation"));
    self->timers().start(feedbackDuration, self, [model = self.data()] {
        model->m_noteSaved = false;
        emit model->changed();
    });
}

FeedbackTimers &ManageFieldsModel::timers()
{
    return m_services.feedbackTimers();
}

} // namespace veltrane
