#pragma once
// The fixed tables of the name dictionaries (group names, resource types, primitive names) and
// the rows of the game-data tables that ship with the program. Format facts only: no I/O.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct tagGroupNameRec {
    std::uint32_t groupId;
    std::string_view name;
};

struct tagResourceTypeRec {
    std::uint32_t typeId;
    std::string_view longName;
    std::string_view shortName; // the four-letter code, up to 7 characters
};

// Game data: an object group and the semi-global group whose trees it calls.
struct tagGroupSemiRec {
    std::uint32_t objectGroup;
    std::uint32_t semiGlobalGroup;
};

// Game data: the name of the object that a game group holds.
struct tagGroupObjectRec {
    std::uint32_t group;
    std::string name;
};

// Game data: an object's group, GUID and name.
struct tagObjectGuidRec {
    std::uint32_t group;
    std::uint32_t guid;
    std::string name;
};

// Game data: the argument count (0 to 5) and label of global tree 0x100 + row. A row with an
// empty label is one the game data does not know.
struct tagGlobalBHavRec {
    std::uint32_t argCount = 0;
    std::string label;
};

inline constexpr std::uint32_t kFirstGlobalTree = 0x100;
inline constexpr std::uint32_t kLastGlobalTree = 0x621;
inline constexpr std::size_t kGlobalBHavCount = kLastGlobalTree - kFirstGlobalTree + 1; // 1,314

// Listed in the order of the group and type combo boxes.
extern const std::array<tagGroupNameRec, 158> GroupNameTable;
extern const std::array<tagResourceTypeRec, 144> ResourceTypeTable;
// Indexed by opcode 0x00-0x7E.
extern const std::array<std::string_view, 127> PrimitiveNames;

// The rows of the game-data tables that the program knows without the user's data files.
std::vector<tagGroupSemiRec> ShippedGroupSemiGlobalTable();
std::vector<tagGroupObjectRec> ShippedGroupObjectNameTable();
std::vector<tagObjectGuidRec> ShippedObjectGuidTable();
std::vector<tagGlobalBHavRec> ShippedGlobalBHavNames(); // kGlobalBHavCount rows
