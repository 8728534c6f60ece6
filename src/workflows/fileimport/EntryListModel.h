#pragma once

#include "readers/RefEntry.h"

#include <QAbstractListModel>

namespace veltrane {

// The references read so far, in reading order, with their ticks. A library file gives tens of
// thousands of rows, so the number of ticked rows is kept as the ticks change rather than
// counted, and the row texts are made only for the rows a view asks for.
class EntryListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { SubtitleRole = Qt::UserRole + 1 };

    explicit EntryListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const QList<RefEntry> &entries() const { return m_entries; }
    int selectedCount() const { return m_selectedCount; }
    bool allSelected() const { return m_selectedCount == m_entries.size(); }

    // Adds entries after the existing ones, keeping their ticks.
    void append(QList<RefEntry> entries);
    void clear();
    void setSelected(int row, bool selected);
    void setAllSelected(bool selected);

signals:
    void selectedCountChanged(int selectedCount);

private:
    QList<RefEntry> m_entries;
    int m_selectedCount = 0;
};

} // namespace veltrane
