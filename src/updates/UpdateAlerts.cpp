/*
 * Builds the two alerts of the update flow as plain values for a presenter to show.
 */
#include "updates/UpdateAlerts.h"

#include "platform/AppIdentity.h"

namespace veltrane::UpdateAlerts {

Alert offer(const UpdateInfo &info)
{
    Alert alert;
    alert.style = Alert::Style::Information;
    alert.title = QStringLiteral("Mise à jour disponible");
    alert.text = AppIdentity::name() + u' ' + info.version + QStringLiteral(" est disponible.");
    if (info.notes)
        alert.text += QStringLiteral("\n\n") + *info.notes;
    // Order matters: Download must stay index 0 and Later index 1, matching OfferButton and the
    // answer the presenter reports.
    alert.buttons = {QStringLiteral("Télécharger"), QStringLiteral("Plus tard")};
    return alert;
}

Alert downloadFailure(const QString &description)
{
    // Without buttons, the presenter shows a single Ok.
    Alert alert;
    alert.style = Alert::Style::Warning;
    alert.title = QStringLiteral("Échec du téléchargement");
    alert.text = description;
    return alert;
}

} // namespace veltrane::UpdateAlerts
