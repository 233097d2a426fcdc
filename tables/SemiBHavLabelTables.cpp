/*
 * Loads the label tables of the semi-global groups from a game data file, checks them and answers
 * look-ups by group and tree id. Tables and look-up maps sit together in one immutable State
 * behind a shared pointer; every change installs a new State, and a look-up works on the one it
 * took. The order of calls matters: LoadSemiGlobalLabels installs tables with empty maps, so
 * look-ups by group miss until BuildSemiGlobalMaps has run, and that holds after each reload too.
 */
#include "tables/SemiBHavLabelTables.h"

#include <array>
#include <limits>
#include <memory>
#include <unordered_map>

#include "core/util/CUtilFormat.h"
#include "core/files/GameData.h"
#include "platform/DataFolder.h"
#include "platform/SharedValue.h"

namespace tables {
namespace {

// Initialised at compile time and never moved, so the group pointers stored in the tables stay
// valid for the program's life.
constinit const std::array<SemiGlobalGroup, 142> kGroups{{
#include "tables/SemiGlobalGroups.inc"
}};

// Spot checks for CheckGroup: a file whose rows are well formed but shifted or taken from other
// data fails on the group concerned.
constinit const std::array<SemiBHavKnownRecord, 7> kKnownRecords{{
    {0x7F01EC29, 0x2000, 0, "Function - Init Person"},           // PersonGlobals
    {0x7FEB25E9, 0x2002, 1, "Interaction - Make Wish"},          // WishingWellGlobals
    {0x7FEB25E9, 0x200E, 2, "Social - Do Kiss"},                 // WishingWellGlobals
    {0x7F281D4B, 0x2000, 4, "Function - SG - Init"},             // AutoSprinklerGlobals
    {0x7F117CD9, 0x2005, 9, "Function - Portal"},                // StairModularGlobals
    {0x7FD0DEBA, 0x206F, 10, "Function - Portal - Hotel - TEST"}, // DoorGlobalsNew
    {0x7F38969E, 0x2000, 0, "Animation - Get Drink From Keg"},   // KegGlobals
}};

using TableSet = SemiBHavLabelTableSet;

// Both maps are filled from the same tables, and RegisteredTable wants a group in both. The place
// is an index, so it has meaning only beside the table set it was counted in.
struct Registration {
    std::unordered_map<std::string, std::size_t> tableMap; // SemiBHavTableMap: the table's place in the set
    std::unordered_map<std::uint32_t, int> countMap;       // SemiBHavCountMap
};

// The tables and the maps that point into them, published together and never changed.
struct State {
    // Starts as an empty set, not null, so code that walks the tables needs no null test.
    std::shared_ptr<const TableSet> tables = std::make_shared<const TableSet>();
    Registration maps;
};

platform::SharedValue<std::shared_ptr<const State>>& Installed()
{
    static platform::SharedValue<std::shared_ptr<const State>> state;
    return state;
}

// The state to read from, never null: before anything is installed it is a shared empty one.
// Callers keep the returned pointer for as long as they use records or maps from it.
std::shared_ptr<const State> Current()
{
    if (auto state = Installed().Get())
        return state;
    static const auto empty = std::make_shared<const State>();
    return empty;
}

// The new state is filled before it is published, so no reader sees new tables with old maps.
// Readers that hold the previous state keep it alive until they finish.
void Install(std::shared_ptr<const TableSet> tables, Registration maps)
{
    auto state = std::make_shared<State>();
    state->tables = std::move(tables);
    state->maps = std::move(maps);
    Installed().Set(std::move(state));
}

// The registered table of a group in the state; null for none.
const std::vector<tagSemiBHavRec>* RegisteredTable(const State& state, std::uint32_t groupId)
{
    const auto count = state.maps.countMap.find(groupId);
    const auto place = state.maps.tableMap.find(SemiBHavKey(groupId));
    if (count == state.maps.countMap.end() || place == state.maps.tableMap.end())
        return nullptr;
    const std::vector<tagSemiBHavRec>& records = (*state.tables)[place->second].records;
    // A count above the number of rows is treated as no table, which lets the callers use the
    // count as their bound without a further check.
    return static_cast<std::size_t>(count->second) <= records.size() ? &records : nullptr;
}

std::string Hex(std::uint32_t value)
{
    return CUtil::FormatText("0x%X", value);
}

// The first reason why a group's complete rows do not make its table; empty when they do.
std::string CheckGroup(const SemiGlobalGroup& group, const std::vector<tagSemiBHavRec>& records)
{
    // The row count comes first: a file cut short inside a group shows up here, since its rows up
    // to the cut are all in order.
    if (records.size() != group.labelCount)
        return CUtil::FormatText("%u rows where the group has %u labels", static_cast<std::uint32_t>(records.size()),
                                 group.labelCount);
    for (const SemiBHavKnownRecord& known : kKnownRecords) {
        // Rows are stored without gaps from tree 0x2000 on, so the tree id gives the position:
        // 0x206F is record 0x6F, the 112th row.
        const std::uint32_t index = known.treeId - kFirstSemiGlobalTree;
        if (known.groupId != group.groupId || index >= records.size())
            continue;
        const tagSemiBHavRec& record = records[index];
        if (record.label != known.label || record.argumentCount != known.argumentCount)
            return CUtil::FormatText("tree 0x%X is \"%s\" with %u arguments where the game has \"%s\" with %u",
                                     known.treeId, record.label, record.argumentCount, known.label,
                                     known.argumentCount);
    }
    return {};
}

} // namespace

std::span<const SemiGlobalGroup> SemiGlobalGroups()
{
    return kGroups;
}

std::span<const SemiBHavKnownRecord> SemiBHavKnownRecords()
{
    return kKnownRecords;
}

std::shared_ptr<const SemiBHavLabelTableSet> SemiBHavLabelTables()
{
    return Current()->tables;
}

// A file error or an absent file ends the report early, because no group was judged then.
// Otherwise there is one line for each refused group and a closing count.
std::vector<std::string> SemiGlobalLoadReport::Lines() const
{
    std::vector<std::string> lines;
    if (!fileError.empty()) {
        lines.push_back(fileError);
        // Made in place: a temporary string of a literal pushed back makes GCC 12 warn falsely of
        // a copy past its bounds when it optimises.
        lines.emplace_back("No semi-global tree labels are loaded.");
        return lines;
    }
    if (!fileFound) {
        lines.push_back(CUtil::FormatText("%s is not in %s: no semi-global tree labels are loaded.",
                                          kSemiGlobalLabelsFile, folder));
        return lines;
    }
    for (const RefusedGroup& refused : refusedGroups)
        lines.push_back(CUtil::FormatText("Semi-global group 0x%08X %s has no labels: %s", refused.groupId,
                                          refused.name, refused.reason));
    lines.push_back(CUtil::FormatText("Semi-global tree labels loaded for %u of %u groups.",
                                      static_cast<std::uint32_t>(tableCount),
                                      static_cast<std::uint32_t>(kGroups.size())));
    return lines;
}

// Works in two passes. The first sorts the file's rows into one pending entry per group, so groups
// may be interleaved in the file; the second checks each group as a whole and keeps the good ones.
// Nothing is installed here.
SemiGlobalRead ReadSemiGlobalLabels(const std::string& folder)
{
    // The empty set is what the caller gets when the file is absent or refused, so read.tables can
    // be used without a null test.
    SemiGlobalRead read{{}, std::make_shared<const TableSet>()};
    SemiGlobalLoadReport& report = read.report;
    report.folder = folder;
    // Maps a group id to its position in kGroups, which is also its position in pending.
    std::unordered_map<std::uint32_t, std::size_t> groupIndex;
    for (std::size_t i = 0; i < kGroups.size(); ++i)
        groupIndex.emplace(kGroups[i].groupId, i);

    struct Pending {
        std::vector<tagSemiBHavRec> records;
        std::string problem; // set at the first bad row; the group's later rows are ignored
    };
    std::vector<Pending> pending(kGroups.size());
    const std::string path = folder + "/" + kSemiGlobalLabelsFile;

    // A row that breaks the file's own rules refuses it whole, and ends the reading; one that
    // breaks its group's refuses the group.
    auto takeRow = [&](gamedata::RowFields row, std::size_t line) -> std::string {
        const auto groupId = gamedata::Hex32(row[0]);
        const auto treeId = gamedata::Hex32(row[1]);
        // Parsed over the full 32-bit range on purpose: a count that is a number but too large
        // then refuses its group below, not the whole file.
        const auto argumentCount = gamedata::Decimal(row[2], std::numeric_limits<std::uint32_t>::max());
        const char* syntax = !groupId         ? "the group id is not a number written as 0x and hexadecimal digits"
                             : !treeId        ? "the tree id is not a number written as 0x and hexadecimal digits"
                             : !argumentCount ? "the argument count is not a decimal number"
                                              : nullptr;
        if (syntax)
            return syntax;
        const auto found = groupIndex.find(*groupId);
        if (found == groupIndex.end())
            return CUtil::FormatText("0x%08X is not one of the %u semi-global groups", *groupId,
                                     static_cast<std::uint32_t>(kGroups.size()));

        const SemiGlobalGroup& group = kGroups[found->second];
        Pending& target = pending[found->second];
        // The syntax and group id checks above still apply to the rows of a group already refused,
        // so a malformed one among them still refuses the file.
        if (!target.problem.empty())
            return {};
        auto where = [&] { return path + ", line " + std::to_string(line) + ": "; };
        // With three records taken, the next row must be tree 0x2003. A gap, a repeat or a swapped
        // pair all fail this one comparison.
        const std::uint32_t expected = kFirstSemiGlobalTree + static_cast<std::uint32_t>(target.records.size());
        // Tested before the tree id, because a surplus row may well carry the id that comes next.
        // The count is checked before it is narrowed to 8 bits.
        if (target.records.size() == group.labelCount)
            target.problem = where() + CUtil::FormatText("more rows than the group's %u labels", group.labelCount);
        else if (*treeId != expected)
            target.problem = where() + "tree " + Hex(*treeId) + " where " + Hex(expected) + " comes next";
        else if (*argumentCount > kMaxArgumentCount)
            target.problem = where() + CUtil::FormatText("argument count %u is above %u", *argumentCount,
                                                         static_cast<std::uint32_t>(kMaxArgumentCount));
        else if (row[3].empty())
            target.problem = where() + "the label is empty";
        else
            target.records.push_back({static_cast<std::uint8_t>(*argumentCount), std::string(row[3])});
        return {};
    };
    std::string error;
    const bool complete =
        gamedata::ReadRows(folder, kSemiGlobalLabelsFile, kSemiGlobalLabelsTable, 4, takeRow, &error);
    // A read that stopped without a message means the file is not there; the error then stays
    // empty and Lines() reports it as missing.
    report.fileFound = complete || !error.empty();
    if (!complete) {
        report.fileError = error;
        return read;
    }

    auto tables = std::make_shared<TableSet>();
    for (std::size_t i = 0; i < kGroups.size(); ++i) {
        // A problem found while reading wins over the checks here, which would otherwise only
        // report the missing rows that followed from it. A group without any rows is refused like
        // the others and does not affect them.
        Pending& group = pending[i];
        if (group.problem.empty())
            group.problem = group.records.empty() ? std::string("the file has no rows for it")
                                                  : CheckGroup(kGroups[i], group.records);
        if (group.problem.empty())
            tables->push_back({&kGroups[i], std::move(group.records)});
        else
            report.refusedGroups.push_back({kGroups[i].groupId, kGroups[i].name, std::move(group.problem)});
    }
    // Refused groups leave no gap in the set, so a table's place can differ from its group's
    // position in kGroups. Look-ups therefore go through the table map.
    report.tableCount = tables->size();
    read.tables = std::move(tables);
    return read;
}

SemiGlobalLoadReport LoadSemiGlobalLabels()
{
    SemiGlobalRead read = ReadSemiGlobalLabels(platform::DataFolder());
    // The old maps must go with the old tables: their places could point at another group's table
    // or past the end of the new set.
    Install(std::move(read.tables), {});
    return read.report;
}

void BuildSemiGlobalMaps()
{
    // The same table set is installed again below, so the places counted here match it.
    const auto tables = Current()->tables;
    Registration maps;
    for (std::size_t i = 0; i < tables->size(); ++i)
        maps.tableMap[SemiBHavKey((*tables)[i].group->groupId)] = i;
    for (const SemiBHavLabelTable& table : *tables)
        maps.countMap[table.group->groupId] = static_cast<int>(table.records.size());
    Install(tables, std::move(maps));
}

// Keeps the tables, so SemiBHavLabelTables still returns them, but look-ups by group miss until
// the maps are built again.
void ReleaseSemiGlobalMaps()
{
    Install(Current()->tables, {});
}

// Gives the exact spelling the table map uses: eight upper-case digits with leading zeros, so 0x1F
// becomes "0x0000001F". A key in lower case or without the zeros finds nothing.
std::string SemiBHavKey(std::uint32_t groupId)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string key = "0x00000000";
    // Fills from the right, four bits at a time: for 0x7F01EC29 position 9 gets "9", position 8
    // gets "2", and position 2 gets "7" last. Stopping at 2 leaves the "0x" alone.
    for (std::size_t i = 9; i >= 2; --i, groupId >>= 4)
        key[i] = kDigits[groupId & 0xF];
    return key;
}

// Returns a copy of the table's first row, the one for tree 0x2000, not the table itself. The test
// for an empty table guards front().
std::optional<tagSemiBHavRec> FindInSemiBHavTableMap(const std::string& key)
{
    const auto state = Current();
    const auto found = state->maps.tableMap.find(key);
    if (found == state->maps.tableMap.end() || (*state->tables)[found->second].records.empty())
        return std::nullopt;
    return (*state->tables)[found->second].records.front();
}

// None means the group is not registered, which also covers the time before the maps are built.
std::optional<int> FindInSemiBHavCountMap(std::uint32_t groupId)
{
    const auto state = Current();
    const auto found = state->maps.countMap.find(groupId);
    if (found == state->maps.countMap.end())
        return std::nullopt;
    return found->second;
}

// The rows are copied, so the result outlives a reload. An unknown group and unbuilt maps both
// give an empty vector.
std::vector<tagSemiBHavRec> GetSemiGlobalTable(std::uint32_t groupId)
{
    const auto state = Current();
    const auto* records = RegisteredTable(*state, groupId);
    if (!records)
        return {};
    // at() cannot throw here, because RegisteredTable has already found the group in this same
    // state.
    const auto count = static_cast<std::size_t>(state->maps.countMap.at(groupId));
    return std::vector<tagSemiBHavRec>(records->begin(), records->begin() + static_cast<std::ptrdiff_t>(count));
}

bool GetSemiGlobalLabel(std::uint32_t treeId, std::string& label, std::uint8_t& argumentCount, std::uint32_t groupId)
{
    // Unsigned, so that tree ids below 0x2000 become very large and miss.
    const std::uint32_t index = treeId - kFirstSemiGlobalTree;
    // Taken once and used for every step, so the bound and the row come from the same load.
    const auto state = Current();
    const auto* records = RegisteredTable(*state, groupId);
    // On a miss both outputs are overwritten, so a caller that ignores the result does not go on
    // with the values of an earlier look-up.
    if (!records || index >= static_cast<std::uint32_t>(state->maps.countMap.at(groupId))) {
        label.clear();
        argumentCount = kMissArgumentCount;
        return false;
    }
    label = (*records)[index].label;
    argumentCount = (*records)[index].argumentCount;
    return true;
}

// The same look-up for callers without a use for the argument count; on a miss the label is
// cleared here too.
bool GetSemiGlobalName(std::uint32_t treeId, std::string& label, std::uint32_t groupId)
{
    std::uint8_t argumentCount = 0;
    return GetSemiGlobalLabel(treeId, label, argumentCount, groupId);
}

} // namespace tables
