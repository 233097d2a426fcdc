#include "app/browser/PackTreeTasks.h"

#include <unordered_set>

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

ListFillResult FillListTask(PackFile& package, const std::string& path, FillLevel level, std::uint32_t type,
                            std::uint32_t group, const TaskStop& stop, bool progress)
{
    ListFillResult result;
    result.level = level;
    PostStart(progress);
    package.ClearItems();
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
            item->SetRow(package.GetRowCount());
            package.AddItem(std::move(item));
            return true;
        });
        if (!Stopped(stop)) {
            package.AppendTrashedRows(type, group);
            if (result.skipped > 0)
                CUtil::PostStatusText(PackFile::LeftOutText(result.skipped, "the list"));
        }
    }
    if (Stopped(stop)) {
        // The rows go (a trashed row into the package's trash can); the package stays open,
        // and a later choice of a node fills the list again.
        package.ClearItems();
        result.end = TaskEnd::Cancelled;
        result.typeCounts.clear();
        result.skipped = 0;
        return result;
    }
    result.rowCount = package.GetRowCount();
    result.end = TaskEnd::Done;
    return result;
}

} // namespace app
