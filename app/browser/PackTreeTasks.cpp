#include "app/browser/PackTreeTasks.h"

#include <unordered_set>

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include "core/format/DbpfFormat.h"
#include "core/writing/PackFile.h"
#include "core/package/PackItem.h"
#include "core/util/TaskProgress.h"
#include "core/util/TaskStop.h"
#include "platform/ThreadLauncher.h"
#include "platform/WindowRegistry.h"

namespace app {
namespace {

// A task also stops when the program closes: nobody waits for its result any more.
bool Stopped(const TaskStop& stop)
{
    return stop.StopRequested() || platform::IsShuttingDown();
}

void PostStart(bool progress)
{
    if (progress)
        PostProgress(platform::UWM_BLOCKING_PROGRESS, platform::PROGRESS_START);
}

} // namespace

TreeLoadResult LoadPackageTask(PackFile& package, const std::string& path, const TaskStop& stop, bool progress)
{
    TreeLoadResult result;
    PostStart(progress);
    if (!package.OpenPackageWithFix(path, false) || !package.IsPackageValid())
        return result;
    if (Stopped(stop)) {
        package.Close();
        result.end = TaskEnd::Cancelled;
        return result;
    }
    const auto index = package.GetIndexBuffer();
    TaskProgress walk(progress, platform::UWM_BLOCKING_PROGRESS, index.size(), true);
    std::unordered_set<std::uint32_t> seen;
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, 0, 0, 0);
    tagBASICITEMSTRUCT entry;
    while (package.FindNextEntry(cursor, entry)) {
        if (Stopped(stop)) {
            package.Close();
            result.end = TaskEnd::Cancelled;
            result.groups.clear();
            return result;
        }
        walk.Advance(cursor.position);
        if (seen.insert(entry.group).second)
            result.groups.push_back(entry.group);
    }
    result.entryCount = package.GetItemCount();
    result.semiGlobalGroup = package.GetSemiGlobalGroup();
    result.objectName = package.GetObjectName();
    result.headerRows = package.FillHeaderList();
    result.end = TaskEnd::Done;
    return result;
}

ListFillResult::ListFillResult() = default;
ListFillResult::~ListFillResult() = default;
ListFillResult::ListFillResult(ListFillResult&&) noexcept = default;
ListFillResult& ListFillResult::operator=(ListFillResult&&) noexcept = default;

void DropRowsForFill(PackFile& package)
{
    package.ClearItems();
}

ListFillResult FillListTask(PackFile& package, const std::string& path, FillLevel level, std::uint32_t type,
                            std::uint32_t group, const TaskStop& stop, bool progress)
{
    ListFillResult result;
    result.level = level;
    result.type = type;
    result.group = group;
    PostStart(progress);
    if ((!package.IsPackageValid() || package.GetPath() != path) && !package.OpenPackage(path, false))
        return result;
    if (level == FillLevel::Group) {
        package.CountTypesOfGroup(group);
        for (const tagTREETYPENUMBERSTRUCT& count : package.GetTypeCounts())
            result.typeCounts.emplace_back(count.type, count.count);
    } else {
        TaskProgress walk(progress, platform::UWM_BLOCKING_PROGRESS, package.GetIndexBuffer().size(), true);
        // The rows hold their bytes decoded up to a budget for the package, not one copy per
        // entry: a few kilobytes of streams may each state megabytes.
        result.skipped = package.ForEachRow(type, group, PackFile::kRowBytesBudget,
                                            [&](std::unique_ptr<PackItem>& item, std::uint32_t position) {
            if (Stopped(stop))
                return false;
            walk.Advance(position);
            result.rows.push_back(std::move(item));
            return true;
        });
        if (!Stopped(stop) && result.skipped > 0)
            CUtil::PostStatusText(PackFile::LeftOutText(result.skipped, "the list"));
    }
    if (Stopped(stop)) {
        // The package stays open with no rows, and a later choice of a node fills the list again.
        result.end = TaskEnd::Cancelled;
        result.typeCounts.clear();
        result.rows.clear();
        result.skipped = 0;
        return result;
    }
    result.rowCount = static_cast<int>(result.rows.size());
    result.readSerial = package.GetReadSerial();
    result.end = TaskEnd::Done;
    return result;
}

bool HandOverFill(PackFile& package, const std::string& path, ListFillResult& fill)
{
    if (fill.end != TaskEnd::Done || fill.level != FillLevel::Type)
        return false;
    if (!package.IsPackageValid() || package.GetPath() != path || package.GetReadSerial() != fill.readSerial) {
        fill.rows.clear();
        fill.rowCount = 0;
        return false;
    }
    package.TakeRows(std::move(fill.rows), fill.type, fill.group);
    fill.rows.clear();
    fill.rowCount = package.GetRowCount();
    return true;
}

// A fill of the list drops the rows of the last one and makes as many again: a hundred thousand
// rows are some forty megabytes of small blocks. Freed all together they leave the top of their
// heap free, glibc hands it back to the kernel (past 128 KiB, or twice the largest block it last
// unmapped), and the next fill faults every page of its rows in anew, which costs more than its
// walk. The freed top is kept for the next fill instead, up to kKeptFreeHeap. Fixing the trim
// threshold fixes glibc's mmap threshold too: blocks from kOwnPagesFrom on (a decoded stream's
// megabytes) still get pages of their own and give them back when freed. glibc's settings may
// change only while no other thread allocates: the program sets them first thing in main.
void KeepFreedRowsForTheNextFill()
{
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    constexpr int kKeptFreeHeap = 128 << 20;
    constexpr int kOwnPagesFrom = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeHeap);
#endif
}

} // namespace app
