/*
 * Sets up a table of label and value rows whose text cannot be edited, with whole-row selection.
 * The constructor fixes the columns, one for each width given; SetRows replaces the contents and
 * fills at most the first two columns, and CellText reads them back.
 */
#include "app/ReportList.h"

#include <QHeaderView>
#include <QPalette>

namespace app {

ReportList::ReportList(int id, const std::vector<int>& widths, Style style, QWidget* parent)
    : QTableWidget(0, static_cast<int>(widths.size()), parent), m_id(id), m_style(style)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(style.gridLines);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    QStringList titles;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        // Blank titles, as the header would otherwise show column numbers.
        titles << QString();
        setColumnWidth(static_cast<int>(column), widths[column]);
    }
    setHorizontalHeaderLabels(titles);
    // The selection stays as visible as when the list has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

void ReportList::SetRows(const std::vector<std::pair<std::string, std::string>>& rows)
{
    // Old rows go first, so check marks from an earlier filling are not carried over.
    DeleteAllItems();
    setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const auto& [label, value] = rows[static_cast<std::size_t>(row)];
        auto* first = new QTableWidgetItem(QString::fromStdString(label));
        if (m_style.checkBoxes) {
            first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
            // Setting a state is what makes the box appear; it can be toggled although text
            // editing is off.
            first->setCheckState(Qt::Unchecked);
        }
        setItem(row, 0, first);
        // In a one-column list the values are dropped.
        if (columnCount() > 1)
            setItem(row, 1, new QTableWidgetItem(QString::fromStdString(value)));
    }
}

// Removes rows only; columns, widths and titles stay.
void ReportList::DeleteAllItems()
{
    clearContents();
    setRowCount(0);
}

std::string ReportList::CellText(int row, int column) const
{
    // Null for a cell outside the table or one never filled, such as a third column.
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text().toStdString() : std::string();
}

} // namespace app
