#pragma once
// The second reference table set: a second type-name table, 149 semi-global label tables and a
// second want table. It is data that nothing in the program reads: no look-up map registers
// its tables, and the describer, the name dictionaries and the tools all answer from the first
// set (TypeNameTable, SemiBHavLabelTables, WantNameTable).
//
// Its content is the first set's over again, each table an array of its own: the type names
// and the wants row for row, and a label table for each of the first set's 142 groups with
// that group's rows as loaded from the game data (none when the group has no data). Seven
// groups have a label table in this set only; their rows are built in.
//
// Lifetime: the program's start-up builds the set once the game data is loaded, and its exit
// tears it down. Building gives the type names first, the label tables in group order, the
// wants last; teardown runs in the exact reverse, each table from its last row to its first.
// Only the main thread builds and tears down; nothing reads the set in between.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/SemiBHavLabelTables.h"
#include "tables/WantTable.h"

namespace tables {

struct tagSecondTypeNameRec {
    std::string name; // a copy of the first set's name, owned by the row
    std::uint32_t typeId = 0;
};

// A group of the second set's label tables, in the order in which the tables are built:
// alphabetical by lower-cased name, so "_" before every letter.
struct SecondSemiGlobalGroup {
    std::uint32_t groupId;
    std::string_view name;
    bool secondSetOnly; // its rows are built in; otherwise they are the first set's
};
inline constexpr std::size_t kSecondLabelTableCount = 149;
std::span<const SecondSemiGlobalGroup> SecondSemiGlobalGroups();

struct SecondTableSet {
    std::vector<tagSecondTypeNameRec> SecondTypeNameTable;
    // One table per group of SecondSemiGlobalGroups(), in that order; the tables store no id.
    std::vector<std::vector<tagSemiBHavRec>> SecondSemiBHavLabelTables;
    WantTable SecondWantNameTable;
};

// Builds the set from the first set as it is loaded now (a set already built is torn down
// first).
void BuildSecondTableSet();
// Tears the set down; nothing when it is not built.
void TearDownSecondTableSet();
// The set while it is built, else null. Only tests look at it.
const SecondTableSet* GetSecondTableSet();

} // namespace tables
