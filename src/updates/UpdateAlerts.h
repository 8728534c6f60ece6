#pragma once

#include "updates/Alert.h"
#include "updates/UpdateInfo.h"

namespace veltrane::UpdateAlerts {

// The buttons of the offer, in their order.
enum OfferButton { Download = 0, Later = 1 };

// "Mise à jour disponible": the published version, then the notes when there are some.
Alert offer(const UpdateInfo &info);
// "Échec du téléchargement" with the description of what went wrong.
Alert downloadFailure(const QString &description);

} // namespace veltrane::UpdateAlerts
