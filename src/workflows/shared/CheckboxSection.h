#pragma once

#include "workflows/shared/SelectableItem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;

namespace veltrane {

// A titled list of checkboxes bound to a set of chosen identifiers; the empty label stands in
// for the boxes when there is nothing to choose. Items are known by their id alone: two items
// with one id share one check state.
class CheckboxSection : public QWidget
{
    Q_OBJECT

public:
    CheckboxSection(QString title, QList<SelectableItem> items, QString emptyLabel,
                    QWidget *parent = nullptr);

    QSet<QString> selection() const { return m_selection; }
    // Checks exactly the items whose id is in `selection`; not reported as a change.
    void setSelection(const QSet<QString> &selection);

    const QList<QCheckBox *> &checkBoxes() const { return m_boxes; }
    QLabel *emptyLabel() const { return m_emptyLabel; }

signals:
    // The user ticked or unticked a box.
    void selectionChanged(const QSet<QString> &selection);

private:
    void toggle(const QString &id, bool checked);
    void render();

    QList<SelectableItem> m_items;
    QSet<QString> m_selection;
    QList<QCheckBox *> m_boxes;
    QLabel *m_emptyLabel = nullptr;
};

} // namespace veltrane
