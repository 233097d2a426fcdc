#pragma once
// The two walks of the package tree, as plain routines over a package: the load (open the
// file, collect its groups in index order) and the fill (the type counts of a group, or the
// rows of a type). They run on worker threads under a walk lease and report progress to the
// main frame; what they found goes back to the tree on the GUI thread, which builds the widgets.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class PackFile;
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

// Which node a fill is for.
enum class FillLevel { Group, Type };

struct ListFillResult {
    TaskEnd end = TaskEnd::Failed;
    FillLevel level = FillLevel::Group;
    // Group level: the count of each type of the group (every group for 0), first seen first.
    std::vector<std::pair<std::uint32_t, int>> typeCounts;
    // Type level: the rows now in the package (its trashed rows of that type and group included).
    int rowCount = 0;
    // Type level: the items that could not be read and are not rows.
    int skipped = 0;
};

// Empties the package's rows (reopening path when the package is not that file any more), then
// counts the group's types or loads the type's items as rows. A stopped fill leaves no rows.
// An item that cannot be read is left out, the others are still rows, and the status bar says
// how many were left out.
ListFillResult FillListTask(PackFile& package, const std::string& path, FillLevel level, std::uint32_t type,
                            std::uint32_t group, const TaskStop& stop, bool progress);

} // namespace app
