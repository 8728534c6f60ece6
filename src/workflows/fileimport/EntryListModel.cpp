/*
 * Holds the read entries for the list views and keeps m_selectedCount equal to the number of
 * ticked entries. Each tick change goes through setSelected, setAllSelected, append or clear,
 * which update the count and then emit selectedCountChanged. setData from a view ends in
 * setSelected.
 */
#include "workflows/fileimport/EntryListModel.h"

#include "readers/RefRow.h"

namespace veltrane {

EntryListModel::EntryListModel(QObject *parent) : QAbstractListModel(parent) {}

int EntryListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant EntryListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RefEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return RefRow::title(entry);
    case SubtitleRole:
        return RefRow::subtitle(entry);
    case Qt::AccessibleTextRole: {
        const QString subtitle = RefRow::subtitle(entry);
        return subtitle.isEmpty() ? RefRow::title(entry)
                                  : RefRow::title(entry) + QStringLiteral(", ") + subtitle;
    }
    case Qt::CheckStateRole:
        // Ticks exist here only as booleans, so no row is ever partially checked.
        return entry.selected ? Qt::Checked : Qt::Unchecked;
    default:
        return {};
    }
}

bool EntryListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    // A partial check state counts as unticked, and the return is true even when the tick was
    // already as asked.
    setSelected(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    return true;
}

Qt::ItemFlags EntryListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
           Qt::ItemNeverHasChildren;
}

void EntryListModel::append(QList<RefEntry> entries)
{
    if (entries.isEmpty())
        return;
    // Ticks are counted before the list is moved away.
    int ticked = 0;
    for (const RefEntry &entry : std::as_const(entries))
        ticked += entry.selected ? 1 : 0;
    const int first = int(m_entries.size());
    beginInsertRows({}, first, first + int(entries.size()) - 1);
    // Into an empty model, the incoming list is taken over whole rather than appended element by
    // element.
    if (m_entries.isEmpty())
        m_entries = std::move(entries);
    else
        m_entries.append(std::move(entries));
    endInsertRows();
    m_selectedCount += ticked;
    emit selectedCountChanged(m_selectedCount);
}

void EntryListModel::clear()
{
    if (m_entries.isEmpty())
        return;
    beginResetModel();
    m_entries.clear();
    // squeeze gives back the memory held by a large list.
    m_entries.squeeze();
    m_selectedCount = 0;
    endResetModel();
    emit selectedCountChanged(m_selectedCount);
}

void EntryListModel::setSelected(int row, bool selected)
{
    // Out-of-range rows and unchanged ticks return with no signal, which keeps the count from
    // drifting.
    if (row < 0 || row >= m_entries.size() || m_entries.at(row).selected == selected)
        return;
    m_entries[row].selected = selected;
    m_selectedCount += selected ? 1 : -1;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
    emit selectedCountChanged(m_selectedCount);
}

void EntryListModel::setAllSelected(bool selected)
{
    if (m_entries.isEmpty())
        return;
    for (RefEntry &entry : m_entries)
        entry.selected = selected;
    m_selectedCount = selected ? int(m_entries.size()) : 0;
    // One dataChanged covers every row, and the count is set outright; both signals go out even
    // when no tick changed.
    emit dataChanged(index(0), index(int(m_entries.size()) - 1), {Qt::CheckStateRole});
    emit selectedCountChanged(m_selectedCount);
}

} // namespace veltrane
