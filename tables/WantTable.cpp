#include "tables/WantTable.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>

#include "core/util/CUtilFormat.h"
#include "core/files/GameData.h"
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

// The rows of the file taken one by one as it is read, then what the table as a whole needs.
class RowReader {
public:
    // Puts one row in the table; empty when it fits, else why not.
    std::string Take(gamedata::RowFields row, std::size_t line)
    {
        const auto guid = gamedata::Hex32(row[0]);
        const auto kind = gamedata::Decimal(row[1], std::numeric_limits<std::uint32_t>::max());
        if (!guid)
            return "the GUID is not a number written as 0x and hexadecimal digits";
        if (!kind)
            return "the argument kind is not a decimal number";
        if (*kind > kMaxWantArgumentKind)
            return CUtil::FormatText("argument kind %u is above %u", *kind, kMaxWantArgumentKind);
        if (m_rows > 0 && *guid <= m_lastGuid)
            return "GUID " + Hex8(*guid) + " does not follow " + Hex8(m_lastGuid) +
                   ": the GUIDs must be in ascending order without repeats";
        if (row[2].empty() && m_builtInUsed == kBuiltInNames.size())
            return CUtil::FormatText("more rows without a name than the %u built-in names",
                                     static_cast<std::uint32_t>(kBuiltInNames.size()));
        // An empty name is the program's next one; so is the same name written out.
        const bool builtIn =
            row[2].empty() || (m_builtInUsed < kBuiltInNames.size() && row[2] == kBuiltInNames[m_builtInUsed]);
        if (!builtIn && ++m_otherCount <= kListedOthers)
            m_others += CUtil::FormatText("%sline %u \"%s\"", m_others.empty() ? "" : ", ", line, std::string(row[2]));
        const std::string_view name = builtIn ? kBuiltInNames[m_builtInUsed++] : row[2];
        // Rows past the game's count make the table fail: they are counted, not kept.
        if (m_table.size() < kWantCount)
            m_table.push_back({*guid, *kind, std::string(name)});
        ++m_rows;
        m_lastGuid = *guid;
        return {};
    }

    // The table once every row was taken, or why it is not the game's.
    std::optional<Table> Finish(const std::string& folder, std::string& error)
    {
        const std::string path = folder + "/" + kWantsFile;
        if (m_rows != kWantCount || m_builtInUsed != kBuiltInNames.size()) {
            error = path + CUtil::FormatText(": %u rows, %u of them with a name the program knows, where the game has "
                                             "%u wants and %u known names",
                                             static_cast<std::uint32_t>(m_rows),
                                             static_cast<std::uint32_t>(m_builtInUsed),
                                             static_cast<std::uint32_t>(kWantCount),
                                             static_cast<std::uint32_t>(kBuiltInNames.size()));
            if (!m_others.empty())
                error += " (names it does not know: " + m_others + (m_otherCount > kListedOthers ? ", …)" : ")");
            return std::nullopt;
        }
        for (const WantKnownRow& known : kKnownRows) {
            auto matches = [&](const tagWantRec& want) { return want.guid == known.guid; };
            const auto found = std::find_if(m_table.begin(), m_table.end(), matches);
            if (found == m_table.end())
                error = path + ": the want " + Hex8(known.guid) + " \"" + std::string(known.name) + "\" is missing";
            else if (found->name != known.name || found->argumentKind != known.argumentKind)
                error = path + ": the want " + Hex8(known.guid) + " is \"" + found->name +
                        CUtil::FormatText("\" of kind %u where the game has \"%s\" of kind %u: the rows are out of "
                                          "step with the built-in names",
                                          found->argumentKind, known.name, known.argumentKind);
            if (!error.empty())
                return std::nullopt;
        }
        return std::move(m_table);
    }

private:
    Table m_table;
    std::size_t m_rows = 0;
    std::uint32_t m_lastGuid = 0;
    std::size_t m_builtInUsed = 0;
    // Names written out that are not the program's next one: the fourteen only the game data
    // gives, and any known name written wrongly. They are listed when the counts fail.
    std::string m_others;
    std::size_t m_otherCount = 0;
};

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
    return {CUtil::FormatText("%s is not in %s: no wants are loaded.", kWantsFile, folder)};
}

WantRead ReadWantTable(const std::string& folder)
{
    WantRead read;
    WantLoadReport& report = read.report;
    report.folder = folder;
    RowReader rows;
    const bool complete = gamedata::ReadRows(
        folder, kWantsFile, kWantsTable, 3,
        [&rows](gamedata::RowFields row, std::size_t line) { return rows.Take(row, line); }, &report.error);
    report.fileFound = complete || !report.error.empty();
    if (!complete)
        return read;
    auto table = rows.Finish(folder, report.error);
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
