#pragma once

#include "updates/UpdateInfo.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

namespace veltrane::UpdateChecker {

// Where the manifest is published: the service origin followed by "/Extentions/Redezoduv.json"
// (the path is spelled so on the server).
QUrl manifestURL();
QUrl manifestURL(const QUrl &serviceBase);

// The application's own version: the project version, or "0" when the build gave none.
QString ownVersion();

// Whether `candidate` is strictly newer than `reference`: the dot-separated pieces that are
// signed 64-bit integers, compared position by position, missing positions counting as 0.
// Pieces that are empty or not integers are dropped (so "2.0-beta" reads as 2).
bool isNewer(const QString &candidate, const QString &reference);

// The manifest when it publishes a version newer than `ownVersion`; nothing otherwise, and
// nothing on any failure (transport, status other than 200, a body that does not decode).
// Fetched through the shared manager, bypassing any cache, with a 60-second time-out.
[[nodiscard]] QCoro::Task<std::optional<UpdateInfo>> checkForUpdate(QUrl manifest,
                                                                    QString ownVersion);

} // namespace veltrane::UpdateChecker
