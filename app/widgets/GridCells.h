#pragma once
// The grid of the grid editors as plain data: rows and columns of cells (text, draw format,
// state bits), the fixed title row and first column kept as index space (row 0 and column 0),
// row heights and column widths; and the editors' selection rules over it. The widget only
// shows it, so every rule is tested without one.

#include <functional>
#include <string>
#include <vector>

namespace app {

// Cell state bits.
inline constexpr unsigned kGridFocused = 1;
inline constexpr unsigned kGridSelected = 2;
inline constexpr unsigned kGridReadOnly = 8;

// Draw formats (the DrawText bits the cells carry).
inline constexpr unsigned kFormatCentre = 0x1;
inline constexpr unsigned kFormatVCentre = 0x4;
inline constexpr unsigned kFormatWordBreak = 0x10;
inline constexpr unsigned kFormatSingleLine = 0x20;
inline constexpr unsigned kFormatNoPrefix = 0x800;
inline constexpr unsigned kFormatEndEllipsis = 0x8000;
// The two formats the editors give their cells: a number or title centred on one line (0x825),
// and a text broken at words, cut with an ellipsis where the cell ends (0x8810).
inline constexpr unsigned kFormatNumberCell = kFormatCentre | kFormatVCentre | kFormatSingleLine | kFormatNoPrefix;
inline constexpr unsigned kFormatTextCell = kFormatWordBreak | kFormatNoPrefix | kFormatEndEllipsis;
static_assert(kFormatNumberCell == 0x825 && kFormatTextCell == 0x8810);

struct GridCell {
    std::string text;
    unsigned format = 0;
    unsigned state = 0;
};

class GridCells {
public:
    void DeleteAllItems();
    void SetRowCount(int rows);
    void SetColumnCount(int columns);
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    int ColumnCount() const { return m_columns; }
    void SetFixedRowCount(int rows) { m_fixedRows = rows; }
    void SetFixedColumnCount(int columns) { m_fixedColumns = columns; }
    int FixedRowCount() const { return m_fixedRows; }
    int FixedColumnCount() const { return m_fixedColumns; }
    bool IsFixed(int row, int column) const { return row < m_fixedRows || column < m_fixedColumns; }
    void SetColumnWidth(int column, int width);
    int ColumnWidth(int column) const;
    void SetRowHeight(int row, int height);
    // 0: the view's own height.
    int RowHeight(int row) const;
    void SetEditable(bool editable) { m_editable = editable; }
    bool IsEditable() const { return m_editable; }

    bool IsCell(int row, int column) const;
    // Text and format in one; false for a cell that is not there.
    bool SetItem(int row, int column, const std::string& text, unsigned format);
    bool SetItemText(int row, int column, const std::string& text);
    std::string GetItemText(int row, int column) const;
    unsigned GetItemFormat(int row, int column) const;
    unsigned GetItemState(int row, int column) const;
    bool SetItemState(int row, int column, unsigned state);
    // Whether the user may type into the cell: the grid is editable, the cell is neither fixed
    // nor read-only.
    bool IsCellEditable(int row, int column) const;

    // The editors' way of filling a cell: the grid grows to row + 1 rows when needed.
    void SetCellText(int row, int column, const std::string& text, bool readOnly, unsigned format);

    // Rows from first on whose cells are made when one of them is first read or written: fill
    // sets the row's cells (with SetCellText). A grid of 65,535 instructions then describes only
    // the rows the view shows, not every one before it can be shown. Until the next SetRowFill
    // or DeleteAllItems; none by default.
    using RowFill = std::function<void(int row)>;
    void SetRowFill(int first, RowFill fill);

private:
    struct Row {
        std::vector<GridCell> cells;
        int height = 0;
    };
    GridCell* Cell(int row, int column);
    const GridCell* Cell(int row, int column) const;
    // Makes the row's cells where they are made on demand and not made yet.
    void MakeRow(int row) const;

    std::vector<Row> m_rows;
    RowFill m_fill;
    int m_fillFirst = 0;
    mutable std::vector<bool> m_made; // by row, where m_fill makes rows
    int m_columns = 0;
    std::vector<int> m_widths;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    bool m_editable = false;
};

// The selected data cell of a grid editor: row r shows record r - 1, column 0 and row 0 are
// fixed. -1, -1 when none.
class GridSelection {
public:
    explicit GridSelection(GridCells& cells) : m_cells(cells) {}

    int Row() const { return m_row; }
    int Column() const { return m_column; }
    // The row whose first two cells carry the selected bits; -1 for none.
    int MarkedRow() const { return m_marked; }
    // Nothing selected or marked: the cells are about to be rebuilt.
    void Forget() { m_row = m_column = m_marked = -1; }
    // Selected row - 1; -1 when none is selected or it would be negative.
    int GetSelectedRecord() const;
    bool GetSelectedCell(int& row, int& column) const;
    // 0 <= index and index + 1 < the row count.
    bool IsValidRecord(int index) const;
    // Below the title row, right of the fixed column, inside the columns.
    bool IsDataCell(int row, int column) const;
    // Refused unless the row shows a record and the cell is a data cell. The previous
    // record's row loses the focused and selected bits of columns 1 and 0, the new row takes
    // them, and the cell becomes the selection.
    bool SelectCell(int row, int column);
    bool SelectRecordRow(int index);
    // A cell the user chose (an edit ended in it, or the grid's selection moved to it): a
    // data cell becomes the selection (true), anything else leaves none (false). The row the
    // program marked last loses its bits either way: the grid then shows the user's choice
    // alone.
    bool Choose(int row, int column);
    // The selected row's texts, ":\r\n\r\n" after column 0 and "\r\n\r\n" after the others.
    std::string RowSummary() const;
    std::string SelectedText() const;

private:
    void MarkRow(int row, bool selected);

    GridCells& m_cells;
    int m_row = -1;
    int m_column = -1;
    int m_marked = -1;
};

} // namespace app
