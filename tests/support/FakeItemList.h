#pragma once
// An item list for tests: the selected list rows, column 6 holding each row's number as the
// package's list shows it, and a record of the redraws and of the row count it was given.

#include <optional>
#include <string>
#include <vector>

#include "core/package/ItemListView.h"

namespace testsupport {

class FakeItemList : public ItemListView {
public:
    std::vector<int> selected;
    std::vector<int> redrawn;
    std::optional<int> itemCount;

    std::optional<int> FirstSelectedRow() const override
    {
        return selected.empty() ? std::nullopt : std::optional<int>(selected.front());
    }
    std::vector<int> SelectedRows() const override { return selected; }
    std::string CellText(int row, int column) const override { return column == 6 ? std::to_string(row) : std::string(); }
    void RedrawRow(int row) override { redrawn.push_back(row); }
    void SetItemCount(int count) override { itemCount = count; }
};

} // namespace testsupport
