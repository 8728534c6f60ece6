/*
 * Paints each row of the import list and turns clicks and Space into tick changes. paint draws the
 * checkbox from the check state, up to two title lines from the display text and one elided
 * subtitle line from SubtitleRole. sizeHint gives every row the height of that full layout without
 * reading the row. editorEvent flips the check state through the model's setData.
 */
#include "workflows/fileimport/EntryDelegate.h"

#include "windows/Theme.h"
#include "workflows/fileimport/EntryListModel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

namespace veltrane {

namespace {

constexpr int padding = 6;
constexpr int gap = 8;

QRect checkRect(const QStyleOptionViewItem &option)
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const int size = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    // The box sits inside the padding at the top-left, two pixels below where the first title line
    // starts.
    return QRect(option.rect.left() + padding, option.rect.top() + padding + 2, size, size);
}

// The title wrapped to the width, cut after two lines with an ellipsis.
QStringList twoLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    // Each pass lays out one line at the given width; with only one line of text, the loop ends
    // when the layout gives no further line.
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
        // When text remains past the second line, that line is replaced by everything from its
        // start, elided to the width, so the cut shows as an ellipsis.
        if (lines.size() == 2 && line.textStart() + line.textLength() < text.size())
            lines.last() = QFontMetrics(font).elidedText(text.mid(line.textStart()),
                                                          Qt::ElideRight, width);
    }
    layout.endLayout();
    return lines;
}

} // namespace

EntryDelegate::EntryDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QSize EntryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QFontMetrics title(Theme::Font::fieldValue());
    const QFontMetrics caption(Theme::Font::caption());
    // The index is not read. With line spacings of 17 for the title and 14 for the caption, every
    // row is 2×6 + 2×17 + 14 = 60 pixels, even with a one-line title or no subtitle.
    return QSize(option.rect.width(), 2 * padding + 2 * title.lineSpacing() + caption.lineSpacing());
}

void EntryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    painter->save();
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    if (option.state & QStyle::State_HasFocus)
        painter->fillRect(option.rect, Theme::Field::background());

    QStyleOptionButton box;
    box.rect = checkRect(option);
    box.state = QStyle::State_Enabled |
                (index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked
                     ? QStyle::State_On
                     : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);

    const int left = box.rect.right() + gap;
    // The text runs from just after the box and gap to the padding at the row's right edge.
    const int width = option.rect.right() - padding - left;
    const QFont titleFont = Theme::Font::fieldValue();
    const QFontMetrics titleMetrics(titleFont);
    int y = option.rect.top() + padding;
    painter->setFont(titleFont);
    painter->setPen(Theme::Color::text());
    const QStringList lines = twoLines(index.data(Qt::DisplayRole).toString(), titleFont, width);
    for (const QString &line : lines) {
        painter->drawText(QRect(left, y, width, titleMetrics.lineSpacing()), Qt::AlignLeft, line);
        // The subtitle starts right under the last title line drawn, so it sits higher under a
        // one-line title.
        y += titleMetrics.lineSpacing();
    }
    const QString subtitle = index.data(EntryListModel::SubtitleRole).toString();
    if (!subtitle.isEmpty()) {
        const QFont captionFont = Theme::Font::caption();
        const QFontMetrics captionMetrics(captionFont);
        painter->setFont(captionFont);
        painter->setPen(Theme::Color::secondary());
        painter->drawText(QRect(left, y, width, captionMetrics.lineSpacing()), Qt::AlignLeft,
                          captionMetrics.elidedText(subtitle, Qt::ElideRight, width));
    }
    painter->restore();
}

bool EntryDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                const QStyleOptionViewItem &, const QModelIndex &index)
{
    // A click anywhere on the row ticks it, as a click on a checkbox's label does; Space ticks
    // the current row.
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease)
        toggle = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    else if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    else if (event->type() == QEvent::KeyPress)
        toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    // Other events, other buttons and other keys go to the view's default handling.
    if (!toggle || !(model->flags(index) & Qt::ItemIsUserCheckable))
        return false;
    const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace veltrane
