#pragma once

#include "service/VeltraDovadagraphy.h"
#include "service/VeltraGroup.h"

#include <QJsonObject>
#include <QList>

namespace veltrane {

// Tolerant readers of the session-information reply: shapes they do not recognise give fewer
// entries or an empty list, never an error. Neither sorts nor removes repeated entries.
QList<VeltraGroup> parseGroupsFromJSON(const QJsonObject &reply);
QList<VeltraDovadagraphy> parseDovadagraphiesFromJSON(const QJsonObject &reply);

} // namespace veltrane
