#pragma once
// One open package as the user sees it: the package as its file stores it (StoredPackage) with
// the rows of items made from its index, the trash can, the item the editor shows, and what the
// user saw of the file (how often each key), which a write is checked against. Opening reads
// the header and the index and lets the rows follow that reading.
//
// It writes nothing. The package the window and the tools hold, PackFile (core/writing), is
// this with the writers and the menu commands over it; they, and the write of a package below
// them (core/rewrite: the plan, what a write relies on, the rows following the file after it),
// work through this class's public surface, and it through StoredPackage's. Its members live in
// PackageReading.cpp (the opening, the rows, their loads and order) and PackageReadingSeen.cpp
// (what the user saw).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/package/ListItemData.h"
#include "core/package/StoredPackage.h"

class ItemListView;
class ShownItem;

class PackageReading : public StoredPackage {
public:
    // The check-and-fix offered when a package opens from the tree: (path, backup, ask) ->
    // PACKFIX_ flags. It is installed by the package rewriting code; without it nothing is
    // offered.
    using PackageFixer = std::function<std::uint32_t(const std::string& path, bool backup, bool ask)>;
    static void SetPackageFixer(PackageFixer fixer);

    PackageReading() = default;
    ~PackageReading();
    PackageReading(const PackageReading&) = delete;
    PackageReading& operator=(const PackageReading&) = delete;

    // Opening: the file read (StoredPackage::ReadFile) unless it is the one already read and
    // force is off; the trash can and what the user saw belong to one file, and go when another
    // is opened. With the fix, the check-and-fix is offered first, once per package.
    bool OpenPackage(const std::string& path, bool force);
    bool OpenPackageWithFix(const std::string& path, bool force);
    // Opens the file again when it changed since it was read (its time, size or inode differ);
    // true when the package holds a valid reading of it. Says nothing.
    bool ReopenIfFileChanged();
    bool IsFixChecked() const { return m_fixChecked; }
    // Drops the rows, the trash can and what the user saw, and lets go of the file.
    void Close();

    // Held while the file is read again for or after a write: what the user saw of it
    // (TimesSeen) stays as it was, and changes by this program's own writes only
    // (SeeOwnWrite).
    class SeenKept {
    public:
        explicit SeenKept(PackageReading& package) : m_package(package), m_kept(package.m_keepSeen)
        {
            package.m_keepSeen = true;
        }
        ~SeenKept() { m_package.m_keepSeen = m_kept; }
        SeenKept(const SeenKept&) = delete;
        SeenKept& operator=(const SeenKept&) = delete;

    private:
        PackageReading& m_package;
        bool m_kept;
    };
    // This program's own write gave the file the entry (by +1) or took it away (by -1).
    void SeeOwnWrite(const tagBASICITEMSTRUCT& entry, int by);
    // How often the program has seen the key (type, group, instance, instance-high) in the file:
    // as the user opened it, changed by this program's own writes, and by what the rows show
    // once they follow the file. A reading made only to write, or after a write, changes
    // nothing of it, so that a key another program gave the file meanwhile is told from one
    // the user saw.
    std::uint32_t TimesSeen(const tagBASICITEMSTRUCT& key) const;

    void SetCurrentItem(ShownItem* current) { m_currentItem = current; }
    // The item the editor shows, which follows the file with the rows; none when none is shown.
    ShownItem* CurrentItem() const { return m_currentItem; }
    // Whether the shown item is a changed copy of a row that still is that row of this package.
    bool HoldsPendingEditOf(const PackItem& shown) const;
    // The row the current item is a copy of; none when none is shown or its row is gone.
    const PackItem* CurrentItemRow() const;
    // Rows moved (a sort, the trash can emptied): each row takes its number, and the current
    // item follows row, the one it was a copy of, to its new number, and is emptied when that
    // row is gone.
    void FollowCurrentItem(const PackItem* row);
    // Whether a command over many rows holds the rows' following of the file back until it
    // ends (RowFollower::Once), and whether a write was made meanwhile.
    struct FollowingHeld {
        bool held = false;
        bool pending = false;
    };
    FollowingHeld& RowsFollowingHeld() { return m_followingHeld; }
    // The kind of the rows, when a walk of every entry of it made them (type, group, instance;
    // 0: any): the rows follow the file by adding the items of that kind another program added.
    const std::optional<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>& RowFilter() const
    {
        return m_rowFilter;
    }
    // The rows follow the file: a key is seen no more often than the file holds it, and as often
    // as the rows (not in the trash can) show it.
    void SeeWhatTheRowsShow();

    // The rows a window reads (its item list) belong to the thread that shows them: from the
    // call on, only that thread adds, frees, replaces or reorders a row. A walk on another
    // thread makes rows of its own and hands them over on that thread (TakeRows); a change of
    // shown rows from any other thread is a fault of the program, thrown as a PackException,
    // never a row freed under a paint. Emptying no rows changes nothing and is allowed anywhere.
    void ShowRowsOnThisThread() { m_rowsThread = std::this_thread::get_id(); }

    int GetRowCount() const { return static_cast<int>(m_items.size()); }
    // Item rows.
    void AddItem(std::unique_ptr<PackItem> item);
    // Drops the rows (ClearItems), then the rows a walk made become the rows, each numbered, and
    // the trashed items of the type and group follow them (AppendTrashedRows).
    void TakeRows(std::vector<std::unique_ptr<PackItem>> rows, std::uint32_t type, std::uint32_t group);
    PackItem* GetItemAt(int row) const;
    bool SetItemAt(int row, std::unique_ptr<PackItem> item);
    bool RemoveItemAt(int row);
    // Drops the rows; trashed rows go into the package's trash can, bytes and all, since
    // their bytes are no longer in the file.
    void ClearItems();
    // Brings back as rows the trashed items of the type, group and instance (0: any), after
    // a fill of the rows through NextItem with every item of that kind; the rows then follow
    // the file by adding the items of the kind another program adds. LoadAllItems does it
    // itself.
    void AppendTrashedRows(std::uint32_t type, std::uint32_t group, std::uint32_t instance = 0);

    // Empties the trash can: drops every trashed item, shown as a row or not. Closing the
    // package or opening another empties it too.
    void EmptyTrashcan(ItemListView& list);
    // The selected list rows with the package rows their column 6 names; rows that name no
    // row of the package are left out.
    std::vector<std::pair<int, int>> SelectedRows(const ItemListView& list) const;
    // A new key for a copy of item: the instance after the highest of its type and group in
    // the package and its trash can, or the lowest free one when the highest is 0xFFFFFFFF;
    // none when every instance is taken. whenNone: the instance when there is none of them
    // (by default the item's own).
    std::optional<std::uint32_t> FreeInstance(const PackItem& item,
                                              std::optional<std::uint32_t> whenNone = std::nullopt) const;
    // The instances of the type and group in the package and its trash can, sorted, each once.
    std::vector<std::uint32_t> InstancesTaken(std::uint32_t type, std::uint32_t group) const;
    // The rule of FreeInstance over instances already gathered (sorted, each once).
    static std::optional<std::uint32_t> NextFreeInstance(const std::vector<std::uint32_t>& used, std::uint32_t whenNone);
    // Loads the passing items as rows (ForEachItem); one that cannot be loaded is passed over
    // and counted, and then IsLoadComplete says that not every item was loaded, so that no
    // writer takes the rows for the package.
    int LoadAllItems(std::uint32_t start, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                     bool useDataArea);
    // LoadAllItems of every item of the type and group (0: any) as rows a list keeps
    // (ForEachRow): their decoded bytes together stay within heldBudget, and past it an item
    // comes packed, its bytes as the file stores them.
    int LoadAllRows(std::uint32_t type, std::uint32_t group, std::uint64_t heldBudget);
    bool IsLoadComplete() const { return m_loadComplete; }
    // The items the last LoadAllItems passed over.
    int GetSkippedCount() const { return m_skipped; }
    // The index entries of the type, group and instance (0: any), in index order, that a list
    // shows instead of rows (the rows are dropped first).
    int LoadIndexRecords(std::uint32_t type, std::uint32_t group, std::uint32_t instance, bool withKeyMap);
    const std::vector<tagBASICITEMSTRUCT>& GetIndexRecords() const { return m_indexRecords; }
    // With the key map: the row of the last record of each key.
    const KeyTable& GetKeyMap() const { return m_keyMap; }

    // The item list's cells and its order.
    void GetListItemData(CListItemData& cell);
    void SortItems(int column);

private:
    // Throws unless the rows may change on this thread (ShowRowsOnThisThread).
    void RowsMayChangeHere() const;
    // The rows of a walk, as LoadAllItems keeps them.
    int LoadRows(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                 const std::function<int(const ItemVisitor& visit)>& walk);
    // ---- What the user saw (PackageReadingSeen.cpp). ----
    // The index as now read is the one the user sees (a reading the user asked for). Its keys are
    // counted only when a write first asks (TimesSeen), or before another reading replaces it:
    // an open costs what reading the index costs.
    void MarkIndexSeen();
    // Counts the keys of the index the user saw, when they are not counted yet (m_seenMutex held).
    void CountSeenIndex() const;

    bool m_fixChecked = false;
    bool m_loadComplete = true;
    int m_skipped = 0;
    // How often the program has seen each key in the file (TimesSeen); held once a reading the
    // user asked for made it. m_seenPending: it is the index as now read, not counted yet.
    mutable std::mutex m_seenMutex;
    mutable std::unordered_map<EntryKey, std::uint32_t, EntryKeyHash> m_seenKeys;
    mutable bool m_seenPending = false;
    bool m_seenHeld = false;
    bool m_keepSeen = false; // while the file is read again for or after a write
    std::optional<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> m_rowFilter; // RowFilter()
    std::vector<std::unique_ptr<PackItem>> m_items;
    // Trashed items that are not rows now; each trashed item is either a row or in here.
    std::vector<std::unique_ptr<PackItem>> m_trashcan;
    ShownItem* m_currentItem = nullptr;
    std::vector<tagBASICITEMSTRUCT> m_indexRecords;
    KeyTable m_keyMap;
    FollowingHeld m_followingHeld;
    std::optional<std::thread::id> m_rowsThread; // ShowRowsOnThisThread
};
