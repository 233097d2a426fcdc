/*
 * Holds a grid's cells apart from any widget, and tracks which one is selected. GridCells can fill
 * rows late: any access through Cell first runs MakeRow, which calls the row fill once per row.
 * GridSelection works on those cells, keeping a current row and column plus the row that carries
 * the highlight bits. Row 0 is no record, so record n stands in row n + 1.
 */
#include "app/widgets/GridCells.h"

#include <algorithm>

namespace app {

void GridCells::DeleteAllItems()
{
    // The fill goes with the rows, so new content is not drawn from the old source. Columns go
    // too: cells can be written again only after SetColumnCount.
    m_fill = nullptr;
    m_made.clear();
    m_rows.clear();
    m_columns = 0;
    m_widths.clear();
}

void GridCells::SetRowCount(int rows)
{
    m_rows.resize(static_cast<std::size_t>(std::max(rows, 0)));
    // Rows already made keep their flag; added rows start unmade and are filled when first read.
    if (m_fill)
        m_made.resize(m_rows.size(), false);
    // Every row holds exactly m_columns cells, which is what lets IsCell alone guard the indexing
    // in Cell.
    for (Row& row : m_rows)
        row.cells.resize(static_cast<std::size_t>(m_columns));
}

void GridCells::SetColumnCount(int columns)
{
    m_columns = std::max(columns, 0);
    m_widths.resize(static_cast<std::size_t>(m_columns), 0);
    for (Row& row : m_rows)
        row.cells.resize(static_cast<std::size_t>(m_columns));
}

void GridCells::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < m_columns)
        m_widths[static_cast<std::size_t>(column)] = width;
}

int GridCells::ColumnWidth(int column) const
{
    return column >= 0 && column < m_columns ? m_widths[static_cast<std::size_t>(column)] : 0;
}

void GridCells::SetRowHeight(int row, int height)
{
    if (row >= 0 && row < RowCount())
        m_rows[static_cast<std::size_t>(row)].height = height;
}

int GridCells::RowHeight(int row) const
{
    return row >= 0 && row < RowCount() ? m_rows[static_cast<std::size_t>(row)].height : 0;
}

bool GridCells::IsCell(int row, int column) const
{
    return row >= 0 && row < RowCount() && column >= 0 && column < m_columns;
}

void GridCells::SetRowFill(int first, RowFill fill)
{
    m_fill = std::move(fill);
    m_fillFirst = std::max(first, 0);
    // All rows count as unmade again, so a new fill also runs for rows an earlier one had filled.
    // Without a fill no flags are kept.
    m_made.assign(m_fill ? m_rows.size() : 0, false);
}

void GridCells::MakeRow(int row) const
{
    // Cell calls this before its own bounds check, so bad rows must be turned away here. Rows
    // before m_fillFirst are left to direct writes.
    if (!m_fill || row < m_fillFirst || row < 0 || row >= RowCount())
        return;
    const auto at = static_cast<std::size_t>(row);
    if (at >= m_made.size())
        m_made.resize(m_rows.size(), false);
    if (m_made[at])
        return;
    m_made[at] = true; // first: the fill writes the row's cells through Cell
    // The cells are the grid's own content made late: reading a row fills it, as if it had been
    // filled before.
    m_fill(row);
}

GridCell* GridCells::Cell(int row, int column)
{
    // Filling comes before a write as well as a read; otherwise a later fill would overwrite what
    // the caller stored. A bad column in a valid row still fills that row.
    MakeRow(row);
    return IsCell(row, column) ? &m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)]
                               : nullptr;
}

const GridCell* GridCells::Cell(int row, int column) const
{
    MakeRow(row);
    return IsCell(row, column) ? &m_rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)]
                               : nullptr;
}

bool GridCells::SetItem(int row, int column, const std::string& text, unsigned format)
{
    GridCell* cell = Cell(row, column);
    if (!cell)
        return false;
    // The state is left as it is, so a read-only cell stays read-only when its text and format are
    // replaced.
    cell->text = text;
    cell->format = format;
    return true;
}

bool GridCells::SetItemText(int row, int column, const std::string& text)
{
    GridCell* cell = Cell(row, column);
    if (!cell)
        return false;
    cell->text = text;
    return true;
}

std::string GridCells::GetItemText(int row, int column) const
{
    const GridCell* cell = Cell(row, column);
    return cell ? cell->text : std::string();
}

unsigned GridCells::GetItemFormat(int row, int column) const
{
    const GridCell* cell = Cell(row, column);
    return cell ? cell->format : 0;
}

unsigned GridCells::GetItemState(int row, int column) const
{
    const GridCell* cell = Cell(row, column);
    return cell ? cell->state : 0;
}

bool GridCells::SetItemState(int row, int column, unsigned state)
{
    GridCell* cell = Cell(row, column);
    if (!cell)
        return false;
    // Replaces the whole mask; to add or clear one bit, combine it with GetItemState first, as
    // SetCellText and MarkRow do.
    cell->state = state;
    return true;
}

bool GridCells::IsCellEditable(int row, int column) const
{
    // GetItemState gives 0 for a missing cell, which would pass as editable, so IsCell is needed.
    // The state comes last because reading it may fill the row.
    return m_editable && IsCell(row, column) && !IsFixed(row, column) &&
           !(GetItemState(row, column) & kGridReadOnly);
}

void GridCells::SetCellText(int row, int column, const std::string& text, bool readOnly, unsigned format)
{
    if (row < 0 || column < 0 || column >= m_columns)
        return;
    // Rows grow on demand, columns do not: writing row 5 of a 3-row grid makes 6 rows. A false
    // readOnly leaves a read-only bit set earlier.
    if (row >= RowCount())
        SetRowCount(row + 1);
    SetItem(row, column, text, format);
    if (readOnly)
        SetItemState(row, column, GetItemState(row, column) | kGridReadOnly);
}

int GridSelection::GetSelectedRecord() const
{
    // Row 3 is record 2; row 0 and no row both give -1.
    return m_row - 1 >= 0 ? m_row - 1 : -1;
}

bool GridSelection::GetSelectedCell(int& row, int& column) const
{
    // Both outputs are written even when the answer is false, so callers should test the result
    // before using them.
    row = m_row;
    column = m_column;
    return m_row >= 0 && m_column >= 0;
}

bool GridSelection::IsValidRecord(int index) const
{
    // A grid of 5 rows has records 0 to 3.
    return index >= 0 && index + 1 < m_cells.RowCount();
}

bool GridSelection::IsDataCell(int row, int column) const
{
    return row > 0 && column > 0 && column < m_cells.ColumnCount();
}

void GridSelection::MarkRow(int row, bool selected)
{
    // The highlight sits on columns 0 and 1 whichever column is selected. Other bits, such as
    // kGridReadOnly, are kept.
    for (const int column : {1, 0}) {
        const unsigned state = m_cells.GetItemState(row, column);
        m_cells.SetItemState(row, column, selected ? state | kGridFocused | kGridSelected
                                                   : state & ~(kGridFocused | kGridSelected));
    }
    if (selected)
        m_marked = row;
    else if (m_marked == row)
        m_marked = -1;
}

bool GridSelection::SelectCell(int row, int column)
{
    // The record test bounds the row and IsDataCell the column. A refused selection changes
    // nothing, since both run before any bit is touched.
    if (!IsValidRecord(row - 1) || !IsDataCell(row, column))
        return false;
    if (IsValidRecord(GetSelectedRecord()) && m_row != row)
        MarkRow(m_row, false);
    // A row marked and since left for another cell by the user keeps no bits either.
    if (m_marked >= 0 && m_marked != row)
        MarkRow(m_marked, false);
    MarkRow(row, true);
    m_row = row;
    m_column = column;
    return true;
}

bool GridSelection::SelectRecordRow(int index)
{
    return IsValidRecord(index) && SelectCell(index + 1, 1);
}

bool GridSelection::Choose(int row, int column)
{
    // Unlike SelectCell, this sets no highlight bits on the new row; it only removes those of the
    // marked one.
    if (m_marked >= 0)
        MarkRow(m_marked, false);
    if (!IsDataCell(row, column)) {
        Forget();
        return false;
    }
    m_row = row;
    m_column = column;
    return true;
}

std::string GridSelection::RowSummary() const
{
    std::string summary;
    // Cells "A", "B" and "C" give "A:", "B" and "C", each followed by a blank line. Without a
    // valid row the texts are empty but the separators remain.
    for (int column = 0; column < m_cells.ColumnCount(); ++column)
        summary += m_cells.GetItemText(m_row, column) + (column == 0 ? ":\r\n\r\n" : "\r\n\r\n");
    return summary;
}

std::string GridSelection::SelectedText() const
{
    return m_cells.GetItemText(m_row, m_column);
}

} // namespace app
