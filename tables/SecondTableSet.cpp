/*
 * Builds, holds and tears down one owned copy of the first table set, with seven extra label
 * groups merged in. The group list is sorted once and then fixes the order of the label tables,
 * which carry no ids: table i belongs to group i. BuildSecondTableSet copies whatever the first
 * set holds at that moment, so the game data has to be loaded before it runs, and a later reload
 * does not reach the copy.
 */
#include "tables/SecondTableSet.h"

#include <algorithm>
#include <array>
#include <memory>

#include "tables/TypeNameTable.h"

namespace tables {
namespace {

struct SecondLabelRow {
    std::uint8_t argumentCount;
    std::string_view label;
};

struct SecondOnlyGroup {
    std::uint32_t groupId;
    std::string_view name;
    std::span<const SecondLabelRow> rows;
};

#include "tables/SecondLabelTables.inc"

// Compares with the ASCII capitals lowered. Without that, "_" (0x5F) would sort after "Z" (0x5A);
// lowered letters start at 0x61, so it comes before them.
bool NameBefore(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) < lower(y);
    });
}

// The first set's groups and the seven of this set only, merged in name order.
std::array<SecondSemiGlobalGroup, kSecondLabelTableCount> MergeGroups()
{
    // The size is fixed at 149, the 142 shared groups plus the seven here; at() throws if the two
    // lists ever hold more.
    std::array<SecondSemiGlobalGroup, kSecondLabelTableCount> groups{};
    std::size_t n = 0;
    for (const SemiGlobalGroup& group : SemiGlobalGroups())
        groups.at(n++) = {group.groupId, group.name, false};
    for (const SecondOnlyGroup& group : kSecondOnlyGroups)
        groups.at(n++) = {group.groupId, group.name, true};
    // Stable, so of two names that differ only in case the first set's group stays ahead.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const SecondSemiGlobalGroup& a, const SecondSemiGlobalGroup& b) { return NameBefore(a.name, b.name); });
    return groups;
}

std::vector<tagSemiBHavRec> BuiltInRows(std::uint32_t groupId)
{
    std::vector<tagSemiBHavRec> rows;
    for (const SecondOnlyGroup& group : kSecondOnlyGroups)
        if (group.groupId == groupId)
            for (const SecondLabelRow& row : group.rows)
                rows.push_back({row.argumentCount, std::string(row.label)});
    return rows;
}

std::vector<tagSemiBHavRec> FirstSetRows(const SemiBHavLabelTableSet& loaded, std::uint32_t groupId)
{
    for (const SemiBHavLabelTable& table : loaded)
        if (table.group->groupId == groupId)
            return table.records; // a copy: the second set shares no storage with the first
    // A group without loaded data still gets an empty table, which keeps the later tables at their
    // groups' positions.
    return {};
}

// A table's rows go from the last to the first.
template <typename Row>
void TearDownRows(std::vector<Row>& rows)
{
    while (!rows.empty())
        rows.pop_back();
}

std::unique_ptr<SecondTableSet>& Built()
{
    static std::unique_ptr<SecondTableSet> set;
    return set;
}

} // namespace

std::span<const SecondSemiGlobalGroup> SecondSemiGlobalGroups()
{
    static const auto groups = MergeGroups();
    return groups;
}

void BuildSecondTableSet()
{
    TearDownSecondTableSet();
    auto set = std::make_unique<SecondTableSet>();
    for (const tagTypeNameRec& row : TypeNameTable)
        set->SecondTypeNameTable.push_back({std::string(row.name), row.typeId});
    // Holding this pointer keeps the first set's tables alive during the copying, even if a reload
    // replaces them.
    const auto loaded = SemiBHavLabelTables();
    for (const SecondSemiGlobalGroup& group : SecondSemiGlobalGroups())
        set->SecondSemiBHavLabelTables.push_back(group.secondSetOnly ? BuiltInRows(group.groupId)
                                                                    : FirstSetRows(*loaded, group.groupId));
    if (const auto wants = WantNameTable())
        set->SecondWantNameTable = *wants;
    // Stored last, so an exception during the copying leaves no half-built set behind.
    Built() = std::move(set);
}

void TearDownSecondTableSet()
{
    // Moving the set out first makes GetSecondTableSet return null from here on, and a second
    // teardown finds nothing to do.
    auto set = std::move(Built());
    if (!set)
        return;
    TearDownRows(set->SecondWantNameTable);
    auto& labels = set->SecondSemiBHavLabelTables;
    while (!labels.empty()) {
        TearDownRows(labels.back());
        labels.pop_back();
    }
    TearDownRows(set->SecondTypeNameTable);
}

const SecondTableSet* GetSecondTableSet()
{
    return Built().get();
}

} // namespace tables
