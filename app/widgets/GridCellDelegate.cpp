/*
 * Splits a cell's text into the lines that fit, then paints them over a background drawn by the
 * style. CellTextLines does the splitting without a painter, from the format bits, the font and
 * the box size; paint takes those from the index and the style and stacks the returned lines.
 */
#include "app/widgets/GridCellDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

#include "app/widgets/GridCells.h"
#include "app/widgets/PluginGridTemplate.h"

namespace app {
namespace {

QString Cut(const QString& text, unsigned format, const QFontMetrics& metrics, int width)
{
    return (format & kFormatEndEllipsis) ? metrics.elidedText(text, Qt::ElideRight, width) : text;
}

} // namespace

QStringList CellTextLines(const QString& text, unsigned format, const QFont& font, int width, int height)
{
    const QFontMetrics metrics(font);
    if (text.isEmpty())
        return {};
    if ((format & kFormatSingleLine) || !(format & kFormatWordBreak))
        return {Cut(text, format, metrics, width)};
    // Whole lines only: a height of 50 with a spacing of 16 gives 3, and a height of 10 still
    // gives 1.
    const int room = std::max(1, height / std::max(1, metrics.lineSpacing()));
    QString broken = text;
    // QTextLayout breaks at the line separator character, not at "\n", so hard breaks are
    // translated first.
    broken.remove(QLatin1Char('\r')).replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(broken, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before textLength is read, since it decides where the line
        // breaks.
        line.setLineWidth(width);
        const int start = line.textStart();
        // True on the last line that fits while text remains. With room for 2 lines and text for
        // 3, the second pass takes this branch.
        if (lines.size() + 1 == room && start + line.textLength() < broken.size()) {
            // The last line that fits takes the rest of the text, cut where the cell ends.
            const QString rest = broken.mid(start).replace(QChar::LineSeparator, QLatin1Char(' ')).simplified();
            lines << ((format & kFormatEndEllipsis) ? metrics.elidedText(rest, Qt::ElideRight, width)
                                                     : broken.mid(start, line.textLength()).trimmed());
            break;
        }
        // Word wrap does not split a word, so one wider than the cell still needs the cut.
        lines << Cut(broken.mid(start, line.textLength()).remove(QChar::LineSeparator).trimmed(), format, metrics,
                     width);
    }
    layout.endLayout();
    return lines;
}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // Emptied so that the style does not draw the text a second time beneath ours.
    cell.text.clear();
    const QWidget* widget = cell.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // Background, selection and focus as the style draws them; the text is ours.
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    const unsigned format = index.data(kGridFormatRole).toUInt();
    const QRect box = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    const QFontMetrics metrics(cell.font);
    const QStringList lines = CellTextLines(text, format, cell.font, box.width(), box.height());
    if (lines.isEmpty())
        return;
    // The view paints other cells with the same painter, so font, pen and clip must be put back;
    // the return for empty text comes before the save.
    painter->save();
    painter->setFont(cell.font);
    const bool selected = (cell.state & QStyle::State_Selected) != 0;
    painter->setPen(cell.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->setClipRect(box);
    const int block = static_cast<int>(lines.size()) * metrics.lineSpacing();
    // Two lines of 16 in a box of 40 start 4 below its top. A block taller than the box starts
    // above it, and the clip trims both ends.
    int y = (format & kFormatVCentre) ? box.top() + (box.height() - block) / 2 : box.top();
    const Qt::Alignment across = (format & kFormatCentre) ? Qt::AlignHCenter : Qt::AlignLeft;
    for (const QString& line : lines) {
        painter->drawText(QRect(box.left(), y, box.width(), metrics.lineSpacing()), across | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
    painter->restore();
}

} // namespace app
