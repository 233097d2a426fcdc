#pragma once
// What the package commands and the current item need of the item list: its selection, a
// cell's text (column 6 holds the row number), a redraw and its number of rows.

#include <optional>
#include <string>
#include <vector>

class ItemListView {
public:
    virtual ~ItemListView() = default;
    virtual std::optional<int> FirstSelectedRow() const = 0;
    // Every selected list row, in list order.
    virtual std::vector<int> SelectedRows() const = 0;
    virtual std::string CellText(int row, int column) const = 0;
    virtual void RedrawRow(int row) = 0;
    virtual void SetItemCount(int count) = 0;
};
