#pragma once
// What "Save List" needs of a list pane: its rows and columns as texts and the id it is
// registered under. The pane registered as the printing list implements it beside its
// message target, so the command finds the list through the window registry.

#include <string>

class ListSource {
public:
    virtual ~ListSource() = default;
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    // Empty for a row or a column the list does not have.
    virtual std::string CellText(int row, int column) const = 0;
    virtual int ListId() const = 0;
};
