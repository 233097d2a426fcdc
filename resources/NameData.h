#pragma once
// The game-data tables of the name dictionaries, read at start from the data folder
// (platform::DataFolder) in the game-data format of core/files/GameData.h. One file per table:
//
//   group-semiglobal.tsv     table "group-semiglobal":   object group, semi-global group
//                            (both hexadecimal); no object group twice.
//   group-object-names.tsv   table "group-object-names": group (hexadecimal), object name
//                            (not empty); no group twice.
//   object-guids.tsv         table "object-guids":       group, GUID (both hexadecimal),
//                            object name (not empty); rows sorted by name without regard to
//                            case (bytes compared with A-Z taken as a-z); a GUID may occur
//                            on several rows, and the later row names it.
//   global-bhav-names.tsv    table "global-bhav-names":  tree id (hexadecimal, 0x100 to
//                            0x621), argument count (decimal, 0 to 5), label (not empty);
//                            no tree twice.
//
// Hexadecimal fields are "0x" and 1 to 8 digits; names and labels are UTF-8 text.
//
// A valid file is the whole table: its rows replace the rows that ship with the program. A
// missing file leaves the shipped rows; an invalid one is refused whole, leaves the shipped
// rows too, and says why in the messages.

#include <string>
#include <vector>

#include "resources/NameTables.h"

struct NameGameData {
    std::vector<tagGroupSemiRec> GroupSemiGlobalTable;
    std::vector<tagGroupObjectRec> GroupObjectNameTable;
    std::vector<tagObjectGuidRec> ObjectGuidTable;
    std::vector<tagGlobalBHavRec> GlobalBHavNames; // kGlobalBHavCount rows, by tree id - 0x100
    // Why a file was refused, one message per refused file.
    std::vector<std::string> messages;
};

inline constexpr const char* kGroupSemiGlobalFile = "group-semiglobal.tsv";
inline constexpr const char* kGroupObjectNamesFile = "group-object-names.tsv";
inline constexpr const char* kObjectGuidsFile = "object-guids.tsv";
inline constexpr const char* kGlobalBHavNamesFile = "global-bhav-names.tsv";

// Reads the four files from the folder (the data folder unless a builder checks its own).
NameGameData LoadNameGameData(const std::string& folder);

// The order of the object GUID rows: names compared byte by byte with A-Z taken as a-z.
bool ObjectNameLess(const std::string& a, const std::string& b);
