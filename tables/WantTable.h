#pragma once
// The wants of the game: for each want GUID its name and the kind of argument it takes, read
// by the instruction describer for the "Want Satisfy" primitive.
//
// The names the program knows (749 of them, in GUID order) are built in. The GUIDs,
// the argument kinds and the fourteen other names are game data that the user supplies in the
// data folder (file "wants.tsv", table "wants", read by LoadWantTable). The table is used whole
// or not at all: without valid data it has no rows and every GUID finds nothing.
//
// Threads: a load publishes a new table whole; a reader holds the table it got (or gets copies
// of rows), so a reload on one thread never frees rows another thread reads.

#include <cstdint>
#include <memory>
#include <optional>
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
    std::string folder; // where the file was looked for
    bool fileFound = false;
    bool loaded = false;
    std::string error; // why the file was refused; empty when loaded or absent

    // One line each, for a log or a message box.
    std::vector<std::string> Lines() const;
};

using WantTable = std::vector<tagWantRec>;

// Reads the file from a folder without installing what it read: the table (none when the file
// is absent or invalid) and the report. Never throws for bad data.
struct WantRead {
    WantLoadReport report;
    std::shared_ptr<const WantTable> table;
};
WantRead ReadWantTable(const std::string& folder);

// Reads the data folder's file and installs its table, or no table when the file is absent or
// invalid.
WantLoadReport LoadWantTable();

// The 763 rows in GUID order as installed now (no rows when no valid data was loaded); the
// rows stay valid while the caller holds them.
std::shared_ptr<const WantTable> WantNameTable();

// The row holding the GUID, walking every row and keeping the last match; none for none.
std::optional<tagWantRec> FindWantByGuid(std::uint32_t guid);

} // namespace tables
