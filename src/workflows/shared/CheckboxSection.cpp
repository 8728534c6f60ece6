/*
 * Builds a headed column of checkboxes, one per item, and keeps the set of ticked ids as the
 * source of truth. A user toggle updates the set, redraws every box from it and emits
 * selectionChanged. setSelection() replaces the set and redraws without emitting. m_boxes and
 * m_items share indices, which render() relies on.
 */
#include "workflows/shared/CheckboxSection.h"

#include "windows/HeadingLabel.h"
#include "windows/Theme.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace veltrane {

CheckboxSection::CheckboxSection(QString title, QList<SelectableItem> items, QString emptyLabel,
                                 QWidget *parent)
    : QWidget(parent), m_items(std::move(items))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Theme::Spacing::labelGap);

    auto *heading = new HeadingLabel(title);
    heading->setFont(Theme::Font::sectionTitle());
    column->addWidget(heading);

    // With no items, only the empty label is added and m_boxes stays empty, so render() has
    // nothing to do.
    if (m_items.isEmpty()) {
        m_emptyLabel = new QLabel(emptyLabel);
        m_emptyLabel->setFont(Theme::Font::caption());
        m_emptyLabel->setWordWrap(true);
        m_emptyLabel->setStyleSheet(
            QStringLiteral("color: %1;").arg(Theme::Color::secondary().name()));
        column->addWidget(m_emptyLabel);
        return;
    }
    for (const SelectableItem &item : std::as_const(m_items)) {
        auto *box = new QCheckBox(item.name);
        box->setFont(Theme::Font::fieldValue());
        m_boxes.append(box);
        column->addWidget(box);
        connect(box, &QCheckBox::toggled, this,
                [this, id = item.id](bool checked) { toggle(id, checked); });
    }
}

void CheckboxSection::setSelection(const QSet<QString> &selection)
{
    m_selection = selection;
    render();
}

void CheckboxSection::toggle(const QString &id, bool checked)
{
    // Ignores a toggle the set already agrees with, such as a box of a second item with the same
    // id that render() has already set.
    if (checked == m_selection.contains(id))
        return;
    if (checked)
        m_selection.insert(id);
    else
        m_selection.remove(id);
    // Redraws every box so that other items sharing this id follow.
    render();
    emit selectionChanged(m_selection);
}

void CheckboxSection::render()
{
    for (qsizetype i = 0; i < m_boxes.size(); ++i) {
        // Blocks the box's signals so setChecked() does not call toggle() back.
        const QSignalBlocker quiet(m_boxes[i]);
        m_boxes[i]->setChecked(m_selection.contains(m_items[i].id));
    }
}

} // namespace veltrane
