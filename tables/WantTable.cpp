#include "tables/WantTable.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>

#include "core/CUtilFormat.h"
#include "core/GameData.h"
#include "platform/DataFolder.h"
#include "platform/SharedValue.h"

namespace tables {
namespace {

constinit const std::array<std::string_view, 749> kBuiltInNames{{
#include "tables/WantNames.inc"
}};

constinit const std::array<WantKnownRow, 10> kKnownRows{{
    {0x0D9ACDBC, 1, "Meet"},
    {0x0D9ACDD3, 1, "Marry"},
    {0x0D9E5BD8, 0, "Fire"},
    {0x2DB90E51, 3, "Buy a $category"},
    {0x2DCA4468, 4, "Reach $skill Level $int"},
    {0x4DBCC44C, 2, "Eat $object"},
    {0x6D9E69AF, 0, "Know %eventSim Trigger 2"},
    {0x6DCA4435, 5, "Reach $career Level $int"},
    {0x8DB94AB5, 0, "Earn $$int"},
    {0xEFE81EE9, 0, "Dine Out"},
}};

using Table = WantTable;

// Published whole: a load installs a new table, and a reader keeps the one it took.
platform::SharedValue<std::shared_ptr<const Table>>& Installed()
{
    static platform::SharedValue<std::shared_ptr<const Table>> table;
    return table;
}

constexpr std::size_t kListedOthers = 20;

std::string Hex8(std::uint32_t value)
{
    return CUtil::FormatText("0x%08X", value);
}

// The rows of the file, or why they do not make the table.
std::optional<Table> ReadRows(const std::string& folder, const gamedata::TableFile& file, std::string& error)
{
    const std::string path = folder + "/" + kWantsFile;
    Table table;
    std::size_t builtInUsed = 0;
    // Names written out that are not the program's next one: the fourteen only the game data
    // gives, and any known name written wrongly. They are listed when the counts fail.
    std::string others;
    std::size_t otherCount = 0;
    for (std::size_t r = 0; r < file.rows.size(); ++r) {
        const gamedata::Row& row = file.rows[r];
        const std::string where = path + ", line " + std::to_string(file.lines[r]) + ": ";
        const auto guid = gamedata::Hex32(row[0]);
        const auto kind = gamedata::Decimal(row[1], std::numeric_limits<std::uint32_t>::max());
        if (!guid)
            error = where + "the GUID is not a number written as 0x and hexadecimal digits";
        else if (!kind)
            error = where + "the argument kind is not a decimal number";
        else if (*kind > kMaxWantArgumentKind)
            error = where + CUtil::FormatText("argument kind %u is above %u", *kind, kMaxWantArgumentKind);
        else if (!table.empty() && *guid <= table.back().guid)
            error = where + "GUID " + Hex8(*guid) + " does not follow " + Hex8(table.back().guid) +
                    ": the GUIDs must be in ascending order without repeats";
        else if (row[2].empty() && builtInUsed == kBuiltInNames.size())
            error = where + CUtil::FormatText("more rows without a name than the %u built-in names",
                                              static_cast<std::uint32_t>(kBuiltInNames.size()));
        if (!error.empty())
            return std::nullopt;
        // An empty name is the program's next one; so is the same name written out.
        const bool builtIn =
            row[2].empty() || (builtInUsed < kBuiltInNames.size() && row[2] == kBuiltInNames[builtInUsed]);
        if (!builtIn && ++otherCount <= kListedOthers)
            others += CUtil::FormatText("%sline %u \"%s\"", others.empty() ? "" : ", ", file.lines[r], row[2]);
        const std::string name = builtIn ? std::string(kBuiltInNames[builtInUsed++]) : row[2];
        table.push_back({*guid, *kind, name});
    }
    if (table.size() != kWantCount || builtInUsed != kBuiltInNames.size()) {
        error = path + CUtil::FormatText(": %u rows, %u of them with a name the program knows, where the game has "
                                         "%u wants and %u known names",
                                         static_cast<std::uint32_t>(table.size()),
                                         static_cast<std::uint32_t>(builtInUsed),
                                         static_cast<std::uint32_t>(kWantCount),
                                         static_cast<std::uint32_t>(kBuiltInNames.size()));
        if (!others.empty())
            error += " (names it does not know: " + others + (otherCount > kListedOthers ? ", …)" : ")");
        return std::nullopt;
    }
    for (const WantKnownRow& known : kKnownRows) {
        auto matches = [&](const tagWantRec& want) { return want.guid == known.guid; };
        const auto found = std::find_if(table.begin(), table.end(), matches);
        if (found == table.end())
            error = path + ": the want " + Hex8(known.guid) + " \"" + std::string(known.name) + "\" is missing";
        else if (found->name != known.name || found->argumentKind != known.argumentKind)
            error = path + ": the want " + Hex8(known.guid) + " is \"" + found->name +
                    CUtil::FormatText("\" of kind %u where the game has \"%s\" of kind %u: the rows are out of step "
                                      "with the built-in names",
                                      found->argumentKind, known.name, known.argumentKind);
        if (!error.empty())
            return std::nullopt;
    }
    return table;
}

} // namespace

std::span<const std::string_view> BuiltInWantNames()
{
    return kBuiltInNames;
}

std::span<const WantKnownRow> WantKnownRows()
{
    return kKnownRows;
}

std::vector<std::string> WantLoadReport::Lines() const
{
    if (loaded)
        return {CUtil::FormatText("Wants loaded: %u.", static_cast<std::uint32_t>(kWantCount))};
    if (!error.empty())
        return {error, "No wants are loaded."};
    return {std::string(kWantsFile) + " is not in " + folder + ": no wants are loaded."};
}

WantRead ReadWantTable(const std::string& folder)
{
    WantRead read;
    WantLoadReport& report = read.report;
    report.folder = folder;
    const auto file = gamedata::ReadTable(folder, kWantsFile, kWantsTable, 3, &report.error);
    report.fileFound = file.has_value() || !report.error.empty();
    if (!file)
        return read;
    auto table = ReadRows(folder, *file, report.error);
    if (!table)
        return read;
    read.table = std::make_shared<const Table>(std::move(*table));
    report.loaded = true;
    return read;
}

WantLoadReport LoadWantTable()
{
    WantRead read = ReadWantTable(platform::DataFolder());
    Installed().Set(std::move(read.table));
    return read.report;
}

std::shared_ptr<const WantTable> WantNameTable()
{
    if (auto table = Installed().Get())
        return table;
    static const auto none = std::make_shared<const Table>();
    return none;
}

std::optional<tagWantRec> FindWantByGuid(std::uint32_t guid)
{
    const auto table = WantNameTable();
    const tagWantRec* found = nullptr;
    for (const tagWantRec& want : *table)
        if (want.guid == guid)
            found = &want;
    return found ? std::optional(*found) : std::nullopt;
}

} // namespace tables
