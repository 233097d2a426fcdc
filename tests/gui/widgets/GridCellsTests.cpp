// The grid editors' cells as plain data: filling cells (the grid grows, read-only sticks),
// which cells take typing, reads and writes outside the grid, resizing; and the selection
// rules: which cells may be selected, the focused and selected bits moving from row to row,
// a choice outside the data cells, and the texts of the selected row.
#include "app/widgets/GridCells.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::GridCells;
using app::GridSelection;
using app::kGridFocused;
using app::kGridReadOnly;
using app::kGridSelected;

// The two bits a selection puts on the first two cells of its row.
constexpr unsigned kMarked = kGridFocused | kGridSelected;

// A grid as the editors set it up: a title row and a fixed column, then `records` rows.
GridCells EditorGrid(int records, int columns)
{
    GridCells grid;
    grid.SetColumnCount(columns);
    // One row more than there are records, for the title. Record r therefore stands in row r + 1.
    grid.SetRowCount(records + 1);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    return grid;
}

TEST(GridCellsFill, SetCellTextGrowsTheRowsButNeverShrinksOrLeavesTheColumns)
{
    GridCells grid = EditorGrid(2, 3); // rows 0..2
    // Row 5 lies past the last row, 2, so the grid grows to 6 rows, just enough to hold it.
    grid.SetCellText(5, 2, "far", false, app::kFormatCentre);
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.ColumnCount(), 3);
    EXPECT_EQ(grid.GetItemText(5, 2), "far");
    EXPECT_EQ(grid.GetItemFormat(5, 2), app::kFormatCentre);
    // Rows 3 and 4 came into being only to reach row 5, and their cells are empty.
    EXPECT_EQ(grid.GetItemText(4, 2), "");

    grid.SetCellText(1, 1, "near", false, app::kFormatSingleLine | app::kFormatNoPrefix);
    // Writing to a row that already exists leaves the count at 6, not cut down to 2.
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.GetItemText(1, 1), "near");
    EXPECT_EQ(grid.GetItemFormat(1, 1), app::kFormatSingleLine | app::kFormatNoPrefix);

    // A column outside the grid does nothing, not even grow the rows.
    grid.SetCellText(9, 3, "outside", false, 0);
    grid.SetCellText(9, -1, "outside", false, 0);
    // The column has to be checked before the rows grow: otherwise a write to row 9 would have
    // left 10 rows.
    EXPECT_EQ(grid.RowCount(), 6);
    EXPECT_EQ(grid.ColumnCount(), 3);
}

TEST(GridCellsFill, ReadOnlyIsAddedToTheStateAndALaterWriteDoesNotClearIt)
{
    GridCells grid = EditorGrid(1, 3);
    // Set before the text is written, so the check below fails if SetCellText assigns the state
    // instead of adding the read-only bit to it.
    grid.SetItemState(1, 1, kGridSelected);
    grid.SetCellText(1, 1, "fixed", true, 0);
    EXPECT_EQ(grid.GetItemState(1, 1), kGridSelected | kGridReadOnly);

    // Passing false means "do not add read-only", not "take it away". Text and format are replaced
    // all the same.
    grid.SetCellText(1, 1, "rewritten", false, 0);
    EXPECT_EQ(grid.GetItemText(1, 1), "rewritten");
    EXPECT_EQ(grid.GetItemState(1, 1), kGridSelected | kGridReadOnly);

    grid.SetCellText(1, 2, "free", false, 0);
    EXPECT_EQ(grid.GetItemState(1, 2), 0u);
}

TEST(GridCellsFill, OnlyEditableDataCellsThatAreNotReadOnlyTakeTyping)
{
    GridCells grid = EditorGrid(2, 3);
    grid.SetCellText(2, 2, "locked", true, 0);
    // The cells take typing only while the grid as a whole is editable, so this has to be on for
    // the table to show differences.
    grid.SetEditable(true);
    const struct {
        int row, column;
        bool editable;
    } cases[] = {
        {1, 1, true},   {2, 1, true},   {1, 2, true},
        {2, 2, false},  // read-only
        {0, 1, false},  // title row
        {1, 0, false},  // fixed column
        {3, 1, false},  // past the rows
        {1, 3, false},  // past the columns
        {-1, 1, false}, {1, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid.IsCellEditable(c.row, c.column), c.editable) << c.row << "," << c.column;

    // Cell 1,1 was editable a moment ago. Switching the grid off overrides what the cell itself
    // allows.
    grid.SetEditable(false);
    EXPECT_FALSE(grid.IsCellEditable(1, 1));
}

TEST(GridCellsAccess, ReadsOutsideTheGridAreEmptyAndWritesFail)
{
    GridCells grid = EditorGrid(1, 2); // rows 0..1, columns 0..1
    grid.SetColumnWidth(1, 80);
    grid.SetRowHeight(1, 20);
    EXPECT_TRUE(grid.SetItem(1, 1, "in", 4));
    EXPECT_TRUE(grid.SetItemState(1, 1, kGridFocused));
    // One past the last row, one past the last column, a negative index on either side, and both
    // indexes far outside.
    const std::pair<int, int> outside[] = {{2, 0}, {0, 2}, {-1, 0}, {0, -1}, {5, 5}};
    for (const auto& [row, column] : outside) {
        EXPECT_FALSE(grid.IsCell(row, column)) << row << "," << column;
        EXPECT_FALSE(grid.SetItem(row, column, "x", 1)) << row << "," << column;
        EXPECT_FALSE(grid.SetItemText(row, column, "x")) << row << "," << column;
        EXPECT_FALSE(grid.SetItemState(row, column, kGridSelected)) << row << "," << column;
        EXPECT_EQ(grid.GetItemText(row, column), "") << row << "," << column;
        EXPECT_EQ(grid.GetItemFormat(row, column), 0u) << row << "," << column;
        EXPECT_EQ(grid.GetItemState(row, column), 0u) << row << "," << column;
        // One half of a pair can still be valid: for {2, 0} the width of column 0 is set, and for
        // {0, 2} the height of row 0. Column 1 and row 1 are in no pair, so their 80 and 20 must
        // survive below.
        grid.SetColumnWidth(column, 99);
        grid.SetRowHeight(row, 99);
    }
    // A size asked for outside the grid reads as 0, as does that of a column nobody has set.
    EXPECT_EQ(grid.ColumnWidth(2), 0);
    EXPECT_EQ(grid.ColumnWidth(-1), 0);
    EXPECT_EQ(grid.RowHeight(2), 0);
    EXPECT_EQ(grid.RowHeight(-1), 0);
    EXPECT_EQ(grid.ColumnWidth(1), 80);
    EXPECT_EQ(grid.RowHeight(1), 20);
    EXPECT_EQ(grid.GetItemText(1, 1), "in");
    EXPECT_EQ(grid.GetItemFormat(1, 1), 4u);
    EXPECT_EQ(grid.GetItemState(1, 1), kGridFocused);
}

TEST(GridCellsSize, GrowingKeepsTheCellsAndDeleteAllItemsEmptiesEverything)
{
    GridCells grid = EditorGrid(1, 2);
    grid.SetItem(1, 1, "kept", 0x20);
    grid.SetItemState(1, 1, kGridReadOnly);
    grid.SetColumnWidth(1, 300);
    grid.SetRowHeight(1, 40);

    // The columns grow while rows with content already exist, so each old row has to widen without
    // its cells changing place. The grid goes from 2 by 2 to 5 rows by 4 columns.
    grid.SetColumnCount(4);
    grid.SetRowCount(5);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.ColumnCount(), 4);
    EXPECT_EQ(grid.GetItemText(1, 1), "kept");
    EXPECT_EQ(grid.GetItemFormat(1, 1), 0x20u);
    EXPECT_EQ(grid.GetItemState(1, 1), kGridReadOnly);
    EXPECT_EQ(grid.ColumnWidth(1), 300);
    EXPECT_EQ(grid.RowHeight(1), 40);
    // The new cells are there and empty.
    EXPECT_TRUE(grid.IsCell(4, 3));
    EXPECT_EQ(grid.GetItemText(4, 3), "");
    EXPECT_EQ(grid.ColumnWidth(3), 0);

    // Takes away the rows and columns themselves, not just their texts, so even cell 0,0 is gone
    // afterwards.
    grid.DeleteAllItems();
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_EQ(grid.ColumnCount(), 0);
    EXPECT_FALSE(grid.IsCell(0, 0));
    EXPECT_EQ(grid.ColumnWidth(1), 0);
    EXPECT_EQ(grid.GetItemText(1, 1), "");

    // Growing again starts from empty cells and widths.
    grid.SetColumnCount(2);
    grid.SetRowCount(2);
    // This cell held "kept", was read-only and stood in a column 300 wide. If old storage were
    // reused, it would show here.
    EXPECT_EQ(grid.GetItemText(1, 1), "");
    EXPECT_EQ(grid.GetItemState(1, 1), 0u);
    EXPECT_EQ(grid.ColumnWidth(1), 0);
}

TEST(GridSelectionBounds, RecordsAreTheRowsBelowTheTitleAndDataCellsAreRightOfTheFixedColumn)
{
    GridCells grid = EditorGrid(3, 4); // rows 0..3, records 0..2
    const GridSelection selection{grid};
    const struct {
        int index;
        // Three records have the indexes 0 to 2. Index 3 would be row 4, which the grid does not
        // have.
        bool valid;
    } records[] = {{-1, false}, {0, true}, {2, true}, {3, false}};
    for (const auto& r : records)
        EXPECT_EQ(selection.IsValidRecord(r.index), r.valid) << r.index;

    const struct {
        int row, column;
        // A data cell lies inside the grid, below the title row and to the right of the fixed
        // column. Each refused entry breaks one of these conditions.
        bool data;
    } cells[] = {{1, 1, true}, {3, 3, true}, {0, 1, false}, {1, 0, false}, {1, 4, false}, {-1, 1, false}};
    for (const auto& c : cells)
        EXPECT_EQ(selection.IsDataCell(c.row, c.column), c.data) << c.row << "," << c.column;
}

TEST(GridSelectionState, NothingIsSelectedAtFirstNorAfterForget)
{
    GridCells grid = EditorGrid(2, 3);
    GridSelection selection{grid};
    const auto expectNone = [&] {
        // Starting from 7 shows that GetSelectedCell writes -1 to both variables even when it
        // returns false.
        int row = 7, column = 7;
        EXPECT_FALSE(selection.GetSelectedCell(row, column));
        EXPECT_EQ(row, -1);
        EXPECT_EQ(column, -1);
        EXPECT_EQ(selection.Row(), -1);
        EXPECT_EQ(selection.Column(), -1);
        EXPECT_EQ(selection.GetSelectedRecord(), -1);
    };
    expectNone();

    ASSERT_TRUE(selection.SelectCell(2, 2));
    int row = -1, column = -1;
    EXPECT_TRUE(selection.GetSelectedCell(row, column));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 2);
    // Row 2 is record 1, since the title takes row 0.
    EXPECT_EQ(selection.GetSelectedRecord(), 1);

    selection.Forget();
    expectNone();
}

TEST(GridSelectionSelect, CellsOutsideTheRecordsOrTheDataColumnsAreRefused)
{
    GridCells grid = EditorGrid(2, 3); // rows 0..2, columns 0..2
    // The selection works on this very grid, not on a copy: the bits it sets are read back from
    // the grid below. The grid therefore has to outlive it.
    GridSelection selection{grid};
    ASSERT_TRUE(selection.SelectCell(1, 2));
    // The title row, the fixed column, one past either end and negative indexes. A refused
    // SelectCell leaves the earlier selection at 1,2, whereas a refused Choose drops it.
    const std::pair<int, int> refused[] = {{0, 1}, {1, 0}, {3, 1}, {1, 3}, {-1, 1}, {2, -1}};
    for (const auto& [row, column] : refused) {
        EXPECT_FALSE(selection.SelectCell(row, column)) << row << "," << column;
        EXPECT_EQ(selection.Row(), 1) << row << "," << column;
        EXPECT_EQ(selection.Column(), 2) << row << "," << column;
    }
    // The marked row stays marked and no other cell takes the bits.
    EXPECT_EQ(grid.GetItemState(1, 0), kMarked);
    EXPECT_EQ(grid.GetItemState(1, 1), kMarked);
    for (int row = 0; row < grid.RowCount(); ++row) {
        for (int column = 0; column < grid.ColumnCount(); ++column) {
            // Skips just the two marked cells, 1,0 and 1,1. The selected cell 1,2 is among those
            // checked, because the bits go on the first two columns and not on the chosen cell.
            if (row != 1 || column > 1) {
                EXPECT_EQ(grid.GetItemState(row, column), 0u) << row << "," << column;
            }
        }
    }
}

TEST(GridSelectionSelect, MovingToAnotherRowMovesTheBitsOfItsFirstTwoColumnsAndKeepsReadOnly)
{
    GridCells grid = EditorGrid(3, 4);
    grid.SetCellText(1, 0, "0", true, 0);
    grid.SetCellText(1, 1, "name", true, 0);
    grid.SetItemState(1, 3, kGridSelected); // another column's bits are not the selection's
    GridSelection selection{grid};

    ASSERT_TRUE(selection.SelectCell(1, 3));
    // The mark is added to the read-only bit that was there before, so a marked cell still refuses
    // typing.
    EXPECT_EQ(grid.GetItemState(1, 0), kMarked | kGridReadOnly);
    EXPECT_EQ(grid.GetItemState(1, 1), kMarked | kGridReadOnly);
    EXPECT_EQ(grid.GetItemState(1, 2), 0u);
    EXPECT_EQ(grid.GetItemState(1, 3), kGridSelected);

    // Leaving row 1 may clear only the focused and selected bits, and only in columns 0 and 1.
    // Read-only stays on both cells, and cell 1,3 keeps the bit it was given by hand.
    ASSERT_TRUE(selection.SelectCell(3, 2));
    EXPECT_EQ(selection.Row(), 3);
    EXPECT_EQ(selection.Column(), 2);
    EXPECT_EQ(grid.GetItemState(1, 0), kGridReadOnly);
    EXPECT_EQ(grid.GetItemState(1, 1), kGridReadOnly);
    EXPECT_EQ(grid.GetItemState(1, 3), kGridSelected);
    EXPECT_EQ(grid.GetItemState(3, 0), kMarked);
    EXPECT_EQ(grid.GetItemState(3, 1), kMarked);
    EXPECT_EQ(grid.GetItemState(3, 2), 0u);
    EXPECT_EQ(grid.GetItemState(3, 3), 0u);
    // Row 2 lies between the old row and the new one and must not be touched by the move.
    EXPECT_EQ(grid.GetItemState(2, 0), 0u);
    EXPECT_EQ(grid.GetItemState(2, 1), 0u);
}

TEST(GridSelectionSelect, AnotherColumnOnTheSameRowKeepsTheRowMarked)
{
    GridCells grid = EditorGrid(2, 4);
    GridSelection selection{grid};
    ASSERT_TRUE(selection.SelectCell(2, 1));
    // Old and new row are the same here. If the old row were cleared after the new one was marked,
    // the row would end up without its bits.
    ASSERT_TRUE(selection.SelectCell(2, 3));
    EXPECT_EQ(selection.Column(), 3);
    EXPECT_EQ(grid.GetItemState(2, 0), kMarked);
    EXPECT_EQ(grid.GetItemState(2, 1), kMarked);
    EXPECT_EQ(grid.GetItemState(2, 3), 0u);
}

TEST(GridSelectionSelect, ARecordRowIsSelectedUpToTheLastRecordOnly)
{
    GridCells grid = EditorGrid(57, 3); // the title row and 57 entries
    ASSERT_EQ(grid.RowCount(), 58);
    GridSelection selection{grid};

    // Record 56 is the last one and stands in row 57. Selecting by record puts the column on 1,
    // the first data column.
    EXPECT_TRUE(selection.SelectRecordRow(56));
    EXPECT_EQ(selection.Row(), 57);
    EXPECT_EQ(selection.Column(), 1);
    EXPECT_EQ(selection.GetSelectedRecord(), 56);
    EXPECT_EQ(grid.GetItemState(57, 1), kMarked);

    // Index 57 would be row 58, past the end, and -1 would be the title row. Both are refused, and
    // the mark stays on row 57.
    for (const int index : {57, 100, -1}) {
        EXPECT_FALSE(selection.SelectRecordRow(index)) << index;
        EXPECT_EQ(selection.Row(), 57) << index;
        EXPECT_EQ(grid.GetItemState(57, 0), kMarked) << index;
    }

    // Going back to the first record also has to clear the last row.
    EXPECT_TRUE(selection.SelectRecordRow(0));
    EXPECT_EQ(selection.Row(), 1);
    EXPECT_EQ(grid.GetItemState(57, 0), 0u);
    EXPECT_EQ(grid.GetItemState(1, 0), kMarked);
}

TEST(GridSelectionChoose, ADataCellIsSelectedAndAClickOnTheTitleOrFixedColumnLeavesNone)
{
    GridCells grid = EditorGrid(2, 3);
    const struct {
        int row, column;
        bool chosen;
    } cases[] = {
        {2, 2, true},
        {0, 1, false}, // title row
        {1, 0, false}, // fixed column
        {1, 3, false}, // past the columns
    };
    for (const auto& c : cases) {
        // Each case gets a new selection, while the grid is shared by them all.
        GridSelection selection{grid};
        // A cell is selected first, so a refused choice is seen to drop an existing selection
        // rather than to find none.
        ASSERT_TRUE(selection.SelectCell(1, 1));
        EXPECT_EQ(selection.Choose(c.row, c.column), c.chosen) << c.row << "," << c.column;
        EXPECT_EQ(selection.Row(), c.chosen ? c.row : -1) << c.row << "," << c.column;
        EXPECT_EQ(selection.Column(), c.chosen ? c.column : -1) << c.row << "," << c.column;
        EXPECT_EQ(selection.GetSelectedRecord(), c.chosen ? c.row - 1 : -1) << c.row << "," << c.column;
    }
}

// A row the program selected (an editor refreshed it) keeps its bits only until the user
// chooses: whatever the user chooses, a cell of another row, another cell of the same row, the
// title or nothing at all, no cell is left marked, and the next row the program selects is the
// only one marked.
TEST(GridSelectionChoose, TheUsersChoiceTakesTheBitsOffTheRowTheProgramMarked)
{
    // In order: a cell of another row, another cell of the marked row, the title row, and the
    // fixed column. The program marks row 1 before each one.
    const struct {
        int row, column;
    } choices[] = {{3, 2}, {1, 3}, {0, 1}, {2, 0}};
    for (const auto& c : choices) {
        GridCells grid = EditorGrid(3, 4);
        GridSelection selection{grid};
        ASSERT_TRUE(selection.SelectRecordRow(0));
        ASSERT_EQ(grid.GetItemState(1, 0), kMarked);
        selection.Choose(c.row, c.column);
        // Choose clears the old mark and sets no new one, even when it accepts the cell. That sets
        // it apart from SelectCell and SelectRecordRow, which mark the row they select.
        for (int row = 0; row < grid.RowCount(); ++row)
            for (int column = 0; column < grid.ColumnCount(); ++column)
                EXPECT_EQ(grid.GetItemState(row, column), 0u) << c.row << "," << c.column << ": " << row << "," << column;

        // Chosen away from the title, a later selection by the program marks only its own row.
        ASSERT_TRUE(selection.SelectRecordRow(2));
        // Record 2 is row 3, the only row that may carry the mark now. For the choice 3,2 this is
        // the row already chosen, and it has to be marked all the same.
        for (int row = 0; row < grid.RowCount(); ++row)
            EXPECT_EQ(grid.GetItemState(row, 0), row == 3 ? kMarked : 0u) << c.row << "," << c.column << ": " << row;
    }
}

TEST(GridSelectionTexts, TheSelectedRowIsSummedUpCellByCellAndTheSelectedCellGivesItsText)
{
    GridCells grid = EditorGrid(2, 3);
    grid.SetCellText(2, 0, "1", true, 0);
    grid.SetCellText(2, 1, "Value", false, 0);
    // A text in the other record's row, which must not turn up in the summary of row 2.
    grid.SetCellText(1, 1, "Other", false, 0);
    GridSelection selection{grid};

    ASSERT_TRUE(selection.SelectCell(2, 1));
    // The first cell is followed by a colon, and each of the three cells by two line breaks. The
    // last cell is empty, so its breaks directly follow those of "Value".
    EXPECT_EQ(selection.RowSummary(), "1:\r\n\r\nValue\r\n\r\n\r\n\r\n");
    EXPECT_EQ(selection.SelectedText(), "Value");
    ASSERT_TRUE(selection.Choose(2, 2));
    // A cell is selected here, but it holds no text. An empty result therefore does not tell
    // whether there is a selection.
    EXPECT_EQ(selection.SelectedText(), "");

    // Without a selection every cell reads empty, but the separators stay.
    selection.Forget();
    // What remains is the colon and three times two breaks, so the summary is not empty even
    // without a selection.
    EXPECT_EQ(selection.RowSummary(), ":\r\n\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(selection.SelectedText(), "");
}

} // namespace
