#pragma once
// The two walks of the package tree, as plain routines over a package: the load (open the
// file, collect its groups in index order) and the fill (the type counts of a group, or the
// rows of a type). They run on worker threads under a walk lease and report progress to the
// main frame; what they found goes back to the tree on the GUI thread, which builds the widgets.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PackFile;
class PackItem;
class TaskStop;

namespace app {

enum class TaskEnd { Failed, Cancelled, Done };

struct TreeLoadResult {
    TaskEnd end = TaskEnd::Failed;
    // Each group of the index once, in the order it first appears.
    std::vector<std::uint32_t> groups;
    std::uint32_t entryCount = 0;
    std::uint32_t semiGlobalGroup = 0;
    std::string objectName;
    // The package header pane's rows (label, value).
    std::vector<std::pair<std::string, std::string>> headerRows;
};

// Opens the package at path (the fixer is offered first) and walks its index while no stop is
// asked for. A stopped load closes the package. progress: post UWM_BLOCKING_PROGRESS codes
// (the start code before the open included).
TreeLoadResult LoadPackageTask(PackFile& package, const std::string& path, const TaskStop& stop, bool progress);

// The allocator keeps the heap a fill's dropped rows free for the next fill, rather than give it
// back to the system each time. Process-wide; called before any other thread runs.
void KeepFreedRowsForTheNextFill();

// Which node a fill is for.
enum class FillLevel { Group, Type };

struct ListFillResult {
    ListFillResult();
    ~ListFillResult();
    ListFillResult(ListFillResult&&) noexcept;
    ListFillResult& operator=(ListFillResult&&) noexcept;

    TaskEnd end = TaskEnd::Failed;
    FillLevel level = FillLevel::Group;
    std::uint32_t type = 0;
    std::uint32_t group = 0;
    // Group level: the count of each type of the group (every group for 0), first seen first.
    std::vector<std::pair<std::uint32_t, int>> typeCounts;
    // Type level: the rows the walk made, the fill's own until HandOverFill gives them to the
    // package; then empty.
    std::vector<std::unique_ptr<PackItem>> rows;
    // Type level: the rows in the package once handed over (its trashed rows of that type and
    // group included); before, the rows the walk made.
    int rowCount = 0;
    // Type level: the items that could not be read and are not rows.
    int skipped = 0;
    // The reading of the file the rows were made from (StoredPackage::GetReadSerial).
    std::uint64_t readSerial = 0;
};

// The rows the window shows are its own thread's (PackageReading::ShowRowsOnThisThread): a fill
// never touches them. On the window's thread the list is told first, then the rows go
// (DropRowsForFill); the walk makes rows of its own (FillListTask), which become the package's
// rows on the window's thread again (HandOverFill). Whatever the window reads in between (a
// paint, the follow-up of a write, a selection) reads live rows: none, until the hand-over.

// Drops the package's rows before a fill, after the list was told to show none.
void DropRowsForFill(PackFile& package);

// Reopens path when the package is not that file any more, then counts the group's types or
// loads the type's items as rows of the fill's own, leaving the package's rows alone. A stopped
// fill keeps no rows. An item that cannot be read is left out, the others are still rows, and
// the status bar says how many were left out.
ListFillResult FillListTask(PackFile& package, const std::string& path, FillLevel level, std::uint32_t type,
                            std::uint32_t group, const TaskStop& stop, bool progress);

// On the thread that shows the rows: a type-level fill that is done gives its rows to the
// package, when it still holds the reading of path they were made from; the rows then number
// fill.rowCount. The rows of another reading (the file read again, or another package opened
// since) are dropped, and nothing is handed over: false.
bool HandOverFill(PackFile& package, const std::string& path, ListFillResult& fill);

} // namespace app
