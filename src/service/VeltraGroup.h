#pragma once

#include <QHashFunctions>
#include <QString>

namespace veltrane {

// A group of the account. id is never empty nor "0"; name is trimmed and never empty.
struct VeltraGroup
{
    QString id;
    QString name;

    friend bool operator==(const VeltraGroup &, const VeltraGroup &) = default;
};

inline size_t qHash(const VeltraGroup &group, size_t seed = 0)
{
    return qHashMulti(seed, group.id, group.name);
}

} // namespace veltrane
