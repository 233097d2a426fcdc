#pragma once
// Two lists of texts of the game's global group that the instruction describer shows without
// opening a package: the names of the trees that "Run Tree by Name" can run (the global text
// list 0x12F, by string index) and the global dialog strings (strings 1 to 52 of the global
// dialog text list, string n in row n - 1).
//
// Both are game data that the user supplies in the data folder, in the format of
// core/files/GameData.h:
//   run-tree-names.tsv   table "run-tree-names": string index (decimal, 0 to 264), text
//   dialog-strings.tsv   table "dialog-strings": row (decimal, 0 to 51), text
// Each row number occurs at most once, in any order; rows the file leaves out are rows the
// game's list does not hold. A text may be empty (the game's lists hold empty strings) and
// must be UTF-8. A file that breaks a rule is refused whole: the list then has no rows.
//
// Threads: a load publishes its list whole, and a look-up copies the text it finds, so a
// reload on one thread never frees a text another thread reads.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tables {

inline constexpr std::uint32_t kGlobalRunTreeNameCount = 265;
inline constexpr std::uint32_t kGlobalDialogStringCount = 52;
inline constexpr const char* kRunTreeNamesFile = "run-tree-names.tsv";
inline constexpr const char* kRunTreeNamesTable = "run-tree-names";
inline constexpr const char* kDialogStringsFile = "dialog-strings.tsv";
inline constexpr const char* kDialogStringsTable = "dialog-strings";

struct GlobalStringLoadReport {
    std::string folder; // where the file was looked for
    std::string file;   // the file's name in that folder
    bool fileFound = false;
    bool loaded = false;
    std::size_t rowCount = 0;
    std::string error; // why the file was refused; empty when loaded or absent

    // One line each, for a log or a message box.
    std::vector<std::string> Lines() const;
};

// Each reads its file from a folder without installing it (for a builder that checks what it
// wrote), or from the data folder and installs its list: the file's rows, or no rows when the
// file is absent or invalid. Never throws for bad data.
GlobalStringLoadReport ReadGlobalRunTreeNames(const std::string& folder);
GlobalStringLoadReport ReadGlobalDialogStrings(const std::string& folder);
GlobalStringLoadReport LoadGlobalRunTreeNames();
GlobalStringLoadReport LoadGlobalDialogStrings();

// The text of a row; none for a row outside the list, one the data does not hold, or when no
// valid data was loaded.
std::optional<std::string> FindGlobalRunTreeName(std::uint32_t index);
std::optional<std::string> FindGlobalDialogString(std::uint32_t row);

} // namespace tables
