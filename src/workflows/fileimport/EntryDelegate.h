#pragma once

#include <QStyledItemDelegate>

namespace veltrane {

// Draws a row of the file import list: its checkbox, the title on at most two lines and the
// subtitle below it in the secondary colour. Every row has the same height, so a view of tens
// of thousands of rows never measures them one by one.
class EntryDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit EntryDelegate(QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

} // namespace veltrane
