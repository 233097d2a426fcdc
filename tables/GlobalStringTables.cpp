/*
 * Reads two game text lists from tab-separated files and keeps each in a process-wide slot for
 * look-ups by row number. A Load function reads the file through Read, which checks each row with
 * TakeRow, and then swaps the result into the slot; the Read functions run the same checks and
 * throw the list away. Look-ups answer none until a load has succeeded, and a failed load also
 * clears what an earlier one installed.
 */
#include "tables/GlobalStringTables.h"

#include <memory>
#include <optional>

#include "core/util/CUtilName.h"
#include "core/util/CUtilFormat.h"
#include "core/files/GameData.h"
#include "platform/DataFolder.h"
#include "platform/SharedValue.h"

namespace tables {
namespace {

// Row i of the list; none where the data holds no row i.
using List = std::vector<std::optional<std::string>>;

struct ListKind {
    const char* file;
    const char* table;
    std::uint32_t rowCount;
    const char* rowName; // how a message names the first field
};

constexpr ListKind kRunTreeNames{kRunTreeNamesFile, kRunTreeNamesTable, kGlobalRunTreeNameCount, "string index"};
constexpr ListKind kDialogStrings{kDialogStringsFile, kDialogStringsTable, kGlobalDialogStringCount, "row"};

using Published = platform::SharedValue<std::shared_ptr<const List>>;

// Published whole: a load installs a new list, and a look-up reads the one it took.
Published& InstalledRunTreeNames()
{
    static Published list;
    return list;
}

Published& InstalledDialogStrings()
{
    static Published list;
    return list;
}

// Puts one row of the file in the list; empty when it fits, else why not.
std::string TakeRow(const ListKind& kind, gamedata::RowFields row, List& list)
{
    // The upper bound keeps the index inside the list: with 52 rows, 51 is accepted and 52 is
    // refused.
    const auto index = gamedata::Decimal(row[0], kind.rowCount - 1);
    if (!index)
        return CUtil::FormatText("the %s must be a decimal number from 0 to %u", kind.rowName, kind.rowCount - 1);
    // A row with an empty text still fills its slot, so listing that row again counts as a
    // duplicate.
    if (list[*index])
        return CUtil::FormatText("the %s %u is listed twice", kind.rowName, *index);
    if (!CUtil::IsUtf8(row[1]))
        return "the text is not UTF-8";
    list[*index] = std::string(row[1]);
    return {};
}

GlobalStringLoadReport Read(const std::string& folder, const ListKind& kind, std::shared_ptr<const List>* read)
{
    GlobalStringLoadReport report;
    report.folder = folder;
    report.file = kind.file;
    List list(kind.rowCount);
    std::size_t rows = 0;
    const bool complete = gamedata::ReadRows(
        folder, kind.file, kind.table, 2,
        [&](gamedata::RowFields row, std::size_t) {
            ++rows;
            return TakeRow(kind, row, list);
        },
        &report.error);
    // An incomplete read with no error text is taken as an absent file; Lines() tells the two
    // failures apart in the same way.
    report.fileFound = complete || !report.error.empty();
    if (!complete)
        return report;
    report.rowCount = rows;
    if (read)
        *read = std::make_shared<const List>(std::move(list));
    report.loaded = true;
    return report;
}

GlobalStringLoadReport Load(const ListKind& kind, Published& target)
{
    // Stays null unless Read completes, so installing it after a failure empties the slot instead
    // of leaving the earlier rows.
    std::shared_ptr<const List> list;
    GlobalStringLoadReport report = Read(platform::DataFolder(), kind, &list);
    target.Set(std::move(list));
    return report;
}

std::optional<std::string> Find(const Published& published, std::uint32_t row)
{
    // This reference keeps the list alive while the text is copied, even if a load replaces it
    // meanwhile.
    const auto list = published.Get();
    if (!list || row >= list->size())
        return std::nullopt;
    // Still none when the row lies inside the list but the file left it out.
    return (*list)[row];
}

} // namespace

std::vector<std::string> GlobalStringLoadReport::Lines() const
{
    if (loaded)
        return {CUtil::FormatText("%s loaded: %u rows.", file, static_cast<std::uint32_t>(rowCount))};
    if (!error.empty())
        return {error, file + " is not loaded."};
    return {file + " is not in " + folder + ": it is not loaded."};
}

GlobalStringLoadReport ReadGlobalRunTreeNames(const std::string& folder)
{
    return Read(folder, kRunTreeNames, nullptr);
}

GlobalStringLoadReport ReadGlobalDialogStrings(const std::string& folder)
{
    return Read(folder, kDialogStrings, nullptr);
}

GlobalStringLoadReport LoadGlobalRunTreeNames()
{
    return Load(kRunTreeNames, InstalledRunTreeNames());
}

GlobalStringLoadReport LoadGlobalDialogStrings()
{
    return Load(kDialogStrings, InstalledDialogStrings());
}

std::optional<std::string> FindGlobalRunTreeName(std::uint32_t index)
{
    return Find(InstalledRunTreeNames(), index);
}

std::optional<std::string> FindGlobalDialogString(std::uint32_t row)
{
    return Find(InstalledDialogStrings(), row);
}

} // namespace tables
