#pragma once
// The tree grid that the property views fill: rows of four texts in a tree, each row a group
// or a value, any cell with a drop-down list of choices. This is the grid's content only; the
// GUI draws it and lets the user edit it. Rows are numbered in the order they were inserted,
// and a row's parent always comes before it.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class SuperGrid {
public:
    static constexpr int kColumnCount = 4;
    enum RowKind { ROW_GROUP = 1, ROW_VALUE = 2 };
    static constexpr int kNoRow = -1;

    struct Row {
        int kind = ROW_VALUE;
        std::array<std::string, kColumnCount> texts;
        std::array<std::vector<std::string>, kColumnCount> combos; // empty: no drop-down
        int parent = kNoRow;
        bool expanded = false;
    };

    // A row not yet in the grid.
    static Row SetItemInfo(int kind, std::string t0, std::string t1, std::string t2, std::string t3)
    {
        Row row;
        row.kind = kind;
        row.texts = {std::move(t0), std::move(t1), std::move(t2), std::move(t3)};
        return row;
    }
    // Gives a cell of the row its choices; a column outside the row is ignored.
    static void SetItemCombo(Row& row, int column, std::vector<std::string> texts)
    {
        if (column >= 0 && column < kColumnCount)
            row.combos[static_cast<std::size_t>(column)] = std::move(texts);
    }

    void DeleteAllItems()
    {
        m_rows.clear();
        m_selected = kNoRow;
    }
    int InsertRootItem(Row row) { return Insert(kNoRow, std::move(row)); }
    // Under a row of the grid; a parent that is not in the grid makes the row a root.
    int InsertItem(int parent, Row row) { return Insert(IsRow(parent) ? parent : kNoRow, std::move(row)); }
    void Expand(int row)
    {
        if (IsRow(row))
            m_rows[static_cast<std::size_t>(row)].expanded = true;
    }
    void SetSelected(int row) { m_selected = IsRow(row) ? row : kNoRow; }

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    bool IsRow(int row) const { return row >= 0 && row < GetRowCount(); }
    const Row& GetRow(int row) const { return m_rows.at(static_cast<std::size_t>(row)); }
    int GetSelected() const { return m_selected; }
    // The rows directly under a row (kNoRow: the roots), in order.
    std::vector<int> GetChildren(int parent) const
    {
        std::vector<int> children;
        for (int i = 0; i < GetRowCount(); ++i)
            if (m_rows[static_cast<std::size_t>(i)].parent == parent)
                children.push_back(i);
        return children;
    }

private:
    int Insert(int parent, Row row)
    {
        row.parent = parent;
        m_rows.push_back(std::move(row));
        return GetRowCount() - 1;
    }
    std::vector<Row> m_rows;
    int m_selected = kNoRow;
};

} // namespace platform
