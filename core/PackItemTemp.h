#pragma once
// The current item that every editor pane works on: a copy of one row of the package, which
// may hold an edit not yet written.

#include <optional>
#include <string>

#include "core/PackItem.h"

class PackFile;

// What the current item needs of the item list: its selection, a cell's text, a redraw.
class ItemListView {
public:
    virtual ~ItemListView() = default;
    virtual std::optional<int> FirstSelectedRow() const = 0;
    virtual std::string CellText(int row, int column) const = 0;
    virtual void RedrawRow(int row) = 0;
};

class PackItemTemp : public PackItem {
public:
    void SetPackFile(PackFile* package) { m_package = package; }
    PackFile* GetPackFile() const { return m_package; }

    void Reset() { Clear(); }
    // A changed copy of a row that still is that row of the package.
    bool HasPendingEdit() const;
    // Becomes a copy of the row, unless it holds a pending edit or already is that row with
    // the same size; a row that is not there empties it and gives false.
    bool LoadRow(int row);
    // LoadRow of the list's first selected row (the number in its column 6).
    bool LoadSelection(const ItemListView& list);
    bool Rename(const std::string& name);

private:
    PackFile* m_package = nullptr;
};
