#pragma once
// The wants of the game: for each want GUID its name and the kind of argument it takes, read
// by the instruction describer for the "Want Satisfy" primitive.
//
// The names the program knows (749 of them, in GUID order) are built in. The GUIDs,
// the argument kinds and the fourteen other names are game data that the user supplies in the
// data folder (file "wants.tsv", table "wants", read by LoadWantTable). The table is used whole
// or not at all: without valid data it has no rows and every GUID finds nothing.
//
// Threads: LoadWantTable is called on the main thread at start, before any worker thread runs.
// Afterwards the table is only read, from any thread and without a lock: the loaded rows are
// const.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tables {

struct tagWantRec {
    std::uint32_t guid = 0;         // unique; the rows are in ascending GUID order
    std::uint32_t argumentKind = 0; // 0 value, 1 person, 2 object, 3 object by category, 4 skill, 5 career
    std::string name;               // shown as stored: markers such as "$int" stay, final blanks too
};

inline constexpr std::size_t kWantCount = 763;
inline constexpr std::uint32_t kMaxWantArgumentKind = 5;
inline constexpr const char* kWantsFile = "wants.tsv";
inline constexpr const char* kWantsTable = "wants";

// The built-in names, in GUID order: every row of the table but fourteen.
std::span<const std::string_view> BuiltInWantNames();

// Rows that valid game data must hold exactly as written here.
struct WantKnownRow {
    std::uint32_t guid;
    std::uint32_t argumentKind;
    std::string_view name;
};
std::span<const WantKnownRow> WantKnownRows();

struct WantLoadReport {
    bool fileFound = false;
    bool loaded = false;
    std::string error; // why the file was refused; empty when loaded or absent

    // One line each, for a log or a message box.
    std::vector<std::string> Lines() const;
};

// Reads the data file and replaces the table by its rows, or leaves no table when the file is
// absent or invalid. Never throws for bad data.
WantLoadReport LoadWantTable();

// The 763 rows in GUID order, or none when no valid data was loaded.
std::span<const tagWantRec> WantNameTable();

// The row holding the GUID, walking every row and keeping the last match; null for none.
const tagWantRec* FindWantByGuid(std::uint32_t guid);

} // namespace tables
