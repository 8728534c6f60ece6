#pragma once

#include "service/VeltraDovadagraphy.h"
#include "service/VeltraGroup.h"

#include <QList>
#include <QString>

namespace veltrane {

// One choice of a checkbox list: the identifier that goes into the selection and the label.
struct SelectableItem
{
    QString id;
    QString name;

    friend bool operator==(const SelectableItem &, const SelectableItem &) = default;
};

inline SelectableItem selectableItem(const VeltraGroup &group)
{
    return {group.id, group.name};
}

inline SelectableItem selectableItem(const VeltraDovadagraphy &dovadagraphy)
{
    return {dovadagraphy.id, dovadagraphy.name};
}

template <typename Item> QList<SelectableItem> selectableItems(const QList<Item> &items)
{
    QList<SelectableItem> converted;
    converted.reserve(items.size());
    for (const Item &item : items)
        converted.append(selectableItem(item));
    return converted;
}

} // namespace veltrane
