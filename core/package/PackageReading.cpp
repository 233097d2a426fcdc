// The package as the user sees it (PackageReading.h): the opening that keeps the rows, the
// trash can and what the user saw in step with the file's reading, and the rows themselves.
#include "core/package/PackageReading.h"

#include <algorithm>

#include "core/util/CUtilFormat.h"
#include "core/util/CUtilNumber.h"
#include "core/util/GuardedBlock.h"
#include "core/util/PackException.h"
#include "core/util/TaskProgress.h"
#include "core/package/ItemListView.h"
#include "core/package/ShownItem.h"
#include "platform/SharedValue.h"
#include "platform/WindowMessages.h"
#include "res/OwnStringIds.h"
#include "res/StringIds.h"

namespace {

platform::SharedValue<PackageReading::PackageFixer>& Fixer()
{
    static platform::SharedValue<PackageReading::PackageFixer> fixer;
    return fixer;
}

// The item list's order: numbers as unsigned, names without regard to case.
int CompareUnsigned(std::uint32_t a, std::uint32_t b)
{
    return a == b ? 0 : (a > b ? 1 : -1);
}

int CompareNoCase(const std::string& a, const std::string& b)
{
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int d = lower(static_cast<unsigned char>(a[i])) - lower(static_cast<unsigned char>(b[i]));
        if (d != 0)
            return d;
    }
    return CompareUnsigned(static_cast<std::uint32_t>(a.size()), static_cast<std::uint32_t>(b.size()));
}

} // namespace

void PackageReading::SetPackageFixer(PackageFixer fixer)
{
    Fixer().Set(std::move(fixer));
}

PackageReading::~PackageReading()
{
    // Whoever ends the package ends its readers first: the rows go wherever that is.
    m_rowsThread.reset();
    Close();
}

// ---- opening ----

bool PackageReading::OpenPackage(const std::string& path, bool force)
{
    if (IsPackageValid() && GetPath() == path && !force)
        return true;
    // The trash can belongs to one file: a reload of the same file after a rewrite keeps it.
    {
        std::lock_guard lock(m_seenMutex);
        if (path != GetPath()) {
            m_trashcan.clear();
            m_seenKeys.clear();
            m_seenPending = false;
            m_seenHeld = false;
        } else {
            // What the user saw outlasts the reading it was the index of.
            CountSeenIndex();
        }
    }
    const bool read = ReadFile(path);
    // An index read is one the user sees, unless the reading is made for or after a write;
    // guarded as the reading is, so that a failure there is told and the open fails.
    if (!GetIndexBuffer().empty() && (!m_keepSeen || !m_seenHeld))
        return RunGuarded([&] {
            MarkIndexSeen();
            return read;
        });
    return read;
}

bool PackageReading::OpenPackageWithFix(const std::string& path, bool force)
{
    if (!m_fixChecked) {
        const PackageFixer fixer = Fixer().Get();
        const std::uint32_t flags = fixer ? fixer(path, true, true) : 0;
        // Declined, the package stays closed; a fix that failed (the user was told why)
        // leaves the package as it was, and it opens as it is.
        if ((flags & PACKFIX_NOT_FIXED) && !(flags & PACKFIX_FAILED))
            return false;
    }
    m_fixChecked = true;
    return OpenPackage(path, force);
}

bool PackageReading::ReopenIfFileChanged()
{
    if (!FileChangedSinceRead())
        return true;
    const std::string path = GetPath();
    return OpenPackage(path, true) && IsPackageValid();
}

void PackageReading::Close()
{
    ClearItems();
    m_trashcan.clear();
    ResetHeader();
    {
        std::lock_guard lock(m_seenMutex);
        m_seenKeys.clear();
        m_seenPending = false;
    }
    m_seenHeld = false;
    m_fixChecked = false;
}

void PackageReading::RowsMayChangeHere() const
{
    if (!m_rowsThread || *m_rowsThread == std::this_thread::get_id())
        return;
    PackException error;
    error.SetText(CUtil::LoadString(IDS_ROWS_CHANGED_OFF_THEIR_THREAD));
    throw error;
}

void PackageReading::AddItem(std::unique_ptr<PackItem> item)
{
    RowsMayChangeHere();
    m_items.push_back(std::move(item));
}

void PackageReading::TakeRows(std::vector<std::unique_ptr<PackItem>> rows, std::uint32_t type, std::uint32_t group)
{
    ClearItems();
    RowsMayChangeHere();
    // The walk's list becomes the rows' list: no second list of as many pointers is made.
    m_items = std::move(rows);
    AppendTrashedRows(type, group);
    for (int row = 0; row < GetRowCount(); ++row)
        m_items[static_cast<std::size_t>(row)]->SetRow(row);
}

PackItem* PackageReading::GetItemAt(int row) const
{
    if (row < 0 || row >= GetRowCount())
        return nullptr;
    return m_items[static_cast<std::size_t>(row)].get();
}

bool PackageReading::SetItemAt(int row, std::unique_ptr<PackItem> item)
{
    RowsMayChangeHere();
    if (row < 0 || row >= GetRowCount())
        return false;
    m_items[static_cast<std::size_t>(row)] = std::move(item);
    return true;
}

bool PackageReading::RemoveItemAt(int row)
{
    RowsMayChangeHere();
    if (row < 0 || row >= GetRowCount())
        return false;
    m_items.erase(m_items.begin() + row);
    return true;
}

void PackageReading::ClearItems()
{
    if (!m_items.empty() || !m_indexRecords.empty())
        RowsMayChangeHere();
    // No rows are left of a load that passed items over.
    m_loadComplete = true;
    m_skipped = 0;
    // Rows of another file (the package was opened anew before the rows were cleared)
    // have no place in this file's trash can.
    for (auto& item : m_items)
        if (item->IsTrashed() && item->GetFileName() == GetPath())
            m_trashcan.push_back(std::move(item));
    m_items.clear();
    m_rowFilter.reset();
    m_indexRecords.clear();
    m_keyMap.Clear();
}

void PackageReading::AppendTrashedRows(std::uint32_t type, std::uint32_t group, std::uint32_t instance)
{
    RowsMayChangeHere();
    // The rows are every item of the kind now: the rows follow the file by adding the items of
    // it that another program adds.
    m_rowFilter.emplace(type, group, instance);
    const auto shown = [&](const std::unique_ptr<PackItem>& item) {
        return (type == 0 || item->GetType() == type) && (group == 0 || item->GetGroup() == group) &&
               (instance == 0 || item->GetInstance() == instance);
    };
    // Moved, not copied: a trashed item is a row or in the trash can, never both, so that a
    // restore or an emptying reaches its only copy.
    const auto kept = std::stable_partition(m_trashcan.begin(), m_trashcan.end(),
                                            [&](const auto& item) { return !shown(item); });
    for (auto it = kept; it != m_trashcan.end(); ++it)
        m_items.push_back(std::move(*it));
    m_trashcan.erase(kept, m_trashcan.end());
}

int PackageReading::LoadAllItems(std::uint32_t start, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                           bool useDataArea)
{
    ClearItems();
    if (useDataArea)
        LoadDataArea();
    const int rows = LoadRows(type, group, instance, [&](const ItemVisitor& visit) {
        return ForEachItem(start, type, group, instance, visit);
    });
    // Rows from a later start are not every item of the kind.
    if (start != 0)
        m_rowFilter.reset();
    FreeDataArea();
    return rows;
}

int PackageReading::LoadAllRows(std::uint32_t type, std::uint32_t group, std::uint64_t heldBudget)
{
    ClearItems();
    return LoadRows(type, group, 0, [&](const ItemVisitor& visit) {
        return ForEachRow(type, group, heldBudget, visit);
    });
}

int PackageReading::LoadRows(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                       const std::function<int(const ItemVisitor& visit)>& walk)
{
    RowsMayChangeHere();
    TaskProgress progress(ShowsProgress(), platform::UWM_BLOCKING_PROGRESS, GetIndexBuffer().size());
    m_skipped = walk([&](std::unique_ptr<PackItem>& item, std::uint32_t position) {
        m_items.push_back(std::move(item));
        progress.Advance(position);
        return true;
    });
    m_loadComplete = m_skipped == 0;
    progress.End();
    AppendTrashedRows(type, group, instance);
    return GetRowCount();
}

void PackageReading::GetListItemData(CListItemData& cell)
{
    RowsMayChangeHere();
    PackItem* row = GetItemAt(cell.item);
    if (!row)
        return;
    row->SetRow(cell.item);
    const PackItem* shown = row;
    if (m_currentItem && m_currentItem->GetRow() == cell.item && m_currentItem->HasData())
        shown = m_currentItem;
    cell.filled = true;
    cell.allowEdit = cell.subItem == 0 || cell.subItem == 2 || cell.subItem == 3;
    cell.color = shown->IsCompressed() ? 0xFF8000u : 0u;
    cell.dirty = shown->IsDirty();
    cell.trashed = shown->IsTrashed();
    switch (cell.subItem) {
    case 0: cell.text = shown->GetName(); break;
    case 1: cell.text = CUtil::LoadFormat(IDS_HEX_DWORD_0X, shown->GetType()); break;
    case 2: cell.text = CUtil::LoadFormat(IDS_HEX_DWORD_0X, shown->GetGroup()); break;
    case 3: cell.text = CUtil::LoadFormat(IDS_HEX_DWORD_0X, shown->GetInstance()); break;
    case 4: cell.text = CUtil::LoadFormat(IDS_HEX_DWORD_0X, shown->GetOffset()); break;
    case 5: cell.text = CUtil::LoadFormat(IDS_HEX_DWORD_0X, shown->GetSize()); break;
    case 6:
        cell.text = CUtil::LoadFormat(IDS_DECIMAL, cell.item);
        cell.dirty = false;
        cell.trashed = false;
        break;
    default: cell.filled = false; break;
    }
}

bool PackageReading::HoldsPendingEditOf(const PackItem& shown) const
{
    if (shown.GetRow() < 0 || shown.GetRow() >= GetRowCount() || shown.GetData().empty() || !shown.IsDirty())
        return false;
    const PackItem* row = GetItemAt(shown.GetRow());
    return row && row->GetFileName() == shown.GetFileName() && row->GetRow() == shown.GetRow();
}

void PackageReading::SortItems(int column)
{
    if (m_items.empty() || column < 0 || column > 5)
        return;
    RowsMayChangeHere();
    auto compare = [column](const std::unique_ptr<PackItem>& a, const std::unique_ptr<PackItem>& b) {
        switch (column) {
        case 0: return CompareNoCase(a->GetName(), b->GetName());
        case 1: return CompareUnsigned(a->GetType(), b->GetType());
        case 2: return CompareUnsigned(a->GetGroup(), b->GetGroup());
        case 3: return CompareUnsigned(a->GetInstance(), b->GetInstance());
        case 4: return CompareUnsigned(a->GetOffset(), b->GetOffset());
        default: return CompareUnsigned(a->GetSize(), b->GetSize());
        }
    };
    const PackItem* bound = CurrentItemRow();
    std::stable_sort(m_items.begin(), m_items.end(), [&](const auto& a, const auto& b) { return compare(a, b) < 0; });
    FollowCurrentItem(bound);
}

const PackItem* PackageReading::CurrentItemRow() const
{
    const ShownItem* current = m_currentItem;
    if (!current || current->GetRow() < 0 || current->GetRow() >= GetRowCount())
        return nullptr;
    return GetItemAt(current->GetRow());
}

void PackageReading::FollowCurrentItem(const PackItem* row)
{
    RowsMayChangeHere();
    // Each row takes its new number at once, as the list would give it when it draws, so
    // that no row answers to the number the current item had.
    for (int i = 0; i < GetRowCount(); ++i)
        GetItemAt(i)->SetRow(i);
    if (!m_currentItem || m_currentItem->GetRow() < 0)
        return;
    for (int i = 0; i < GetRowCount(); ++i) {
        if (GetItemAt(i) == row) {
            m_currentItem->SetRow(i);
            return;
        }
    }
    m_currentItem->Reset();
}

std::vector<std::pair<int, int>> PackageReading::SelectedRows(const ItemListView& list) const
{
    std::vector<std::pair<int, int>> rows;
    for (const int listRow : list.SelectedRows()) {
        const CUtil::NumberReading number = CUtil::ReadNumber(list.CellText(listRow, 6), 10);
        if (number.anyDigit && !number.negative && !number.overflow64 &&
            number.magnitude < static_cast<std::uint64_t>(GetRowCount()))
            rows.emplace_back(listRow, static_cast<int>(number.magnitude));
    }
    return rows;
}

void PackageReading::EmptyTrashcan(ItemListView& list)
{
    if (!IsPackageValid())
        return;
    const PackItem* bound = CurrentItemRow();
    for (int row = GetRowCount() - 1; row >= 0; --row)
        if (GetItemAt(row)->IsTrashed())
            RemoveItemAt(row);
    m_trashcan.clear();
    FollowCurrentItem(bound);
    list.SetItemCount(GetRowCount());
}

std::vector<std::uint32_t> PackageReading::InstancesTaken(std::uint32_t type, std::uint32_t group) const
{
    std::vector<std::uint32_t> used;
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, type, group, 0);
    tagBASICITEMSTRUCT entry;
    while (FindNextEntry(cursor, entry))
        if (entry.type == type && entry.group == group)
            used.push_back(entry.instance);
    // Items in the trash can, shown as rows or not, are not in the file but may come back to it.
    for (const auto* items : {&m_items, &m_trashcan})
        for (const auto& row : *items)
            if (row->GetType() == type && row->GetGroup() == group)
                used.push_back(row->GetInstance());
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

std::optional<std::uint32_t> PackageReading::NextFreeInstance(const std::vector<std::uint32_t>& used, std::uint32_t whenNone)
{
    if (used.empty())
        return whenNone;
    if (used.back() != 0xFFFFFFFFu)
        return used.back() + 1;
    std::uint32_t candidate = 0;
    for (const std::uint32_t instance : used) {
        if (instance != candidate)
            return candidate;
        ++candidate;
    }
    return std::nullopt; // every instance is taken
}

std::optional<std::uint32_t> PackageReading::FreeInstance(const PackItem& item, std::optional<std::uint32_t> whenNone) const
{
    return NextFreeInstance(InstancesTaken(item.GetType(), item.GetGroup()), whenNone.value_or(item.GetInstance()));
}

int PackageReading::LoadIndexRecords(std::uint32_t type, std::uint32_t group, std::uint32_t instance, bool withKeyMap)
{
    ClearItems();
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, type, group, instance);
    TaskProgress progress(ShowsProgress(), platform::UWM_TASK_PROGRESS, GetIndexBuffer().size());
    m_indexRecords.reserve(GetIndexBuffer().size() / GetEntrySize());
    tagBASICITEMSTRUCT entry;
    while (FindNextEntry(cursor, entry)) {
        m_indexRecords.push_back(entry);
        progress.Advance(cursor.position);
    }
    if (withKeyMap) {
        // Built from the records, not during the walk: the keys ahead are then known, and the
        // table's slots for them are fetched while the ones before are filled.
        const std::size_t count = m_indexRecords.size();
        m_keyMap.Reserve(count);
        for (std::size_t row = 0; row < count; ++row) {
            if (row + KeyTable::kPrefetchDistance < count) {
                const tagBASICITEMSTRUCT& ahead = m_indexRecords[row + KeyTable::kPrefetchDistance];
                m_keyMap.Prefetch({ahead.type, ahead.group, ahead.instance});
            }
            const tagBASICITEMSTRUCT& record = m_indexRecords[row];
            m_keyMap.Put({record.type, record.group, record.instance}, static_cast<std::uint32_t>(row));
        }
    }
    progress.End();
    return static_cast<int>(m_indexRecords.size());
}

