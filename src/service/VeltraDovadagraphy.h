#pragma once

#include <QHashFunctions>
#include <QString>

namespace veltrane {

// A dovadagraphy of the account. id is never empty nor "0"; name is trimmed and never empty.
struct VeltraDovadagraphy
{
    QString id;
    QString name;

    friend bool operator==(const VeltraDovadagraphy &, const VeltraDovadagraphy &) = default;
};

inline size_t qHash(const VeltraDovadagraphy &dovadagraphy, size_t seed = 0)
{
    return qHashMulti(seed, dovadagraphy.id, dovadagraphy.name);
}

} // namespace veltrane
