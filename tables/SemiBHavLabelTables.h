#pragma once
// The labels and argument counts of the semi-global trees (ids 0x2000 and up) of the 142
// semi-global groups, and the two registration maps through which the name dictionaries, the
// instruction describer and the opcode chooser reach them.
//
// The group list (id, name, number of labels) is built in. The labels and argument counts are
// game data that the user supplies in the data folder (file "semiglobal-labels.tsv", table
// "semiglobal-labels", read by LoadSemiGlobalLabels). A group whose data is absent or invalid
// has no table, never a table of empty labels, so its look-ups miss as any unknown group's do.
//
// Threads: the tables and the registration maps are published whole, together: a load, a
// build or a release installs a new set, and a look-up reads the set it took, copying what it
// returns, so that no reader on a worker ever sees a table freed under it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tables {

// One semi-global tree: element i of a group's table is tree 0x2000 + i.
struct tagSemiBHavRec {
    std::uint8_t argumentCount = 0; // 0 to 10
    std::string label;              // exactly as the game names the tree; never empty
};

struct SemiGlobalGroup {
    std::uint32_t groupId; // the group-id hash of the name
    std::string_view name;
    std::uint32_t labelCount; // its trees run from 0x2000 to 0x2000 + labelCount - 1
};

// The 142 groups, in the alphabetical order (case ignored) in which their tables are built.
std::span<const SemiGlobalGroup> SemiGlobalGroups();

// Records whose label and argument count the game data of their group must repeat: data that
// differs in one of them belongs to another game or is out of step, and its group is refused.
struct SemiBHavKnownRecord {
    std::uint32_t groupId;
    std::uint32_t treeId;
    std::uint8_t argumentCount;
    std::string_view label;
};
std::span<const SemiBHavKnownRecord> SemiBHavKnownRecords();

inline constexpr std::uint32_t kFirstSemiGlobalTree = 0x2000;
// What a look-up that finds nothing gives as the argument count; also an ordinary stored value.
inline constexpr std::uint8_t kMissArgumentCount = 4;
inline constexpr std::uint8_t kMaxArgumentCount = 10;
inline constexpr const char* kSemiGlobalLabelsFile = "semiglobal-labels.tsv";
inline constexpr const char* kSemiGlobalLabelsTable = "semiglobal-labels";

struct SemiBHavLabelTable {
    const SemiGlobalGroup* group;
    std::vector<tagSemiBHavRec> records; // exactly group->labelCount of them
};

using SemiBHavLabelTableSet = std::vector<SemiBHavLabelTable>;

// The tables installed now: one for each group whose data is valid, in the order of the group
// list. Empty until LoadSemiGlobalLabels has found valid data.
std::shared_ptr<const SemiBHavLabelTableSet> SemiBHavLabelTables();

struct SemiGlobalLoadReport {
    struct RefusedGroup {
        std::uint32_t groupId;
        std::string_view name;
        std::string reason;
    };
    std::string folder; // where the file was looked for
    bool fileFound = false;
    // Why the whole file was refused (then no group has a table); empty when it was read.
    std::string fileError;
    // The groups left without a table by a file that was read, in the order of the group list.
    std::vector<RefusedGroup> refusedGroups;
    std::size_t tableCount = 0;

    // One line each, for a log or a message box.
    std::vector<std::string> Lines() const;
};

// Reads the file from a folder without installing it: the report and the valid groups' tables.
struct SemiGlobalRead {
    SemiGlobalLoadReport report;
    std::shared_ptr<const SemiBHavLabelTableSet> tables; // never null
};
SemiGlobalRead ReadSemiGlobalLabels(const std::string& folder);
// Reads the data folder's file and installs its valid groups' tables with empty registration
// maps: call BuildSemiGlobalMaps afterwards. Never throws for bad data; the report says what
// was refused.
SemiGlobalLoadReport LoadSemiGlobalLabels();

// Empties both registration maps, then registers every loaded table in them (for
// PackMap::BuildNameMaps).
void BuildSemiGlobalMaps();
// Empties both registration maps; the tables stay loaded (for PackMap::ReleaseMaps).
void ReleaseSemiGlobalMaps();

// The key of SemiBHavTableMap: "0x%08X" of the group id, upper-case digits.
std::string SemiBHavKey(std::uint32_t groupId);
// SemiBHavTableMap: the first record of the table registered under the key text, compared
// exactly (case matters); none when none.
std::optional<tagSemiBHavRec> FindInSemiBHavTableMap(const std::string& key);
// SemiBHavCountMap: the number of records of the table registered for the group.
std::optional<int> FindInSemiBHavCountMap(std::uint32_t groupId);

// The whole registered table of a group, read as the opcode chooser does: the count from
// SemiBHavCountMap, the records from SemiBHavTableMap under SemiBHavKey. Empty for a group
// without a table.
std::vector<tagSemiBHavRec> GetSemiGlobalTable(std::uint32_t groupId);

// The label and argument count of a semi-global tree; on a miss (unknown group, tree id
// outside the group's table, maps not built) an empty label, argument count 4 and false.
bool GetSemiGlobalLabel(std::uint32_t treeId, std::string& label, std::uint8_t& argumentCount,
                        std::uint32_t groupId);
// The same without the argument count.
bool GetSemiGlobalName(std::uint32_t treeId, std::string& label, std::uint32_t groupId);

} // namespace tables
