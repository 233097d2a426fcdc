#pragma once
// Builds the game-data files that the program reads at start (core/files/GameData.h) from the
// user's own game packages, so that no game text has to ship with the program:
//
//   semiglobal-labels.tsv    the names and argument counts of the semi-global trees (BHAV
//                            0x2000 and up) of each group of the built-in group list
//   global-bhav-names.tsv    the same for the global trees 0x100 to 0x621 (group 0x7FD46CD0)
//   group-semiglobal.tsv     object group -> semi-global group, from each group's GLOB
//   group-object-names.tsv   group -> object name, from the group's OBJD of lowest instance
//   object-guids.tsv         group, GUID and name of every OBJD
//   run-tree-names.tsv       the global text list 0x12F (group 0x7FD46CD0), language 1
//   dialog-strings.tsv       strings 1 to 52 of the global dialog text list 0x12D (group
//                            0x7FD46CD0), language 1
//
// Language 1 (English) is the one the label-package look-ups read these two lists in. The
// wants file is built from no package and is never touched.
//
// Packages are read in the order given, a folder standing for every "*.package" file below it
// in path order (links to folders are not followed); of two resources with one type, group
// and instance the first one read is used (name the newest game's folder first). A package
// that holds none of the resources is counted, not reported; one that cannot be read is
// skipped with its reason, and the run goes on. Rows the loaders would
// refuse (empty or unwritable names, argument counts out of range, a group that links to two
// semi-global groups, an incomplete semi-global group) are left out and reported. A table
// without rows is not written, since its file would replace the rows that ship with the
// program.
//
// Each file is written into a temporary folder inside the data folder, read back there by
// the loader the program uses, and only then renamed over the old file, so a file is either
// the complete new one or the old one.
//
// The validation runs the program's own loaders with the data folder pointed at the
// temporary folder: it replaces the loaded semi-global label tables and the two loaded text
// lists, and empties the semi-global registration maps. Call it where nothing else reads
// them (the command-line program), on the main thread.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace gamedatabuild {

struct GameDataBuildReport {
    std::vector<std::string> written; // one line per file put in place, with its rows
    std::vector<std::string> notes;   // rows, groups and tables left out, and why
    std::vector<std::string> skipped; // "\"path\": why" for each package or folder not read
    // Every file name in these lines is quoted, its control characters (and every byte from
    // 0x80 of a name that is not UTF-8) written as escapes, as the notes show resource names.
    std::vector<std::string> errors;  // what kept a file, or every file, from being written
    std::size_t packagesRead = 0;
    std::size_t packagesWithData = 0;

    bool Succeeded() const { return errors.empty() && !written.empty(); }
};

// Called after each package: how many were read (or skipped) of how many.
using BuildProgress = std::function<void(std::size_t done, std::size_t total)>;

// The packages the paths name: a file as it is, a folder as every "*.package" file below it,
// sorted by path, without following links to folders. A folder that cannot be listed, and a
// path that names nothing, is added to skipped.
std::vector<std::string> ListPackages(const std::vector<std::string>& paths, std::vector<std::string>& skipped);

// Reads the packages (and the folders' packages) and writes the files into dataFolder (the
// program's data folder when empty), creating it when missing.
GameDataBuildReport BuildGameData(const std::vector<std::string>& paths, const std::string& dataFolder,
                                  const BuildProgress& progress = {});

// The exit codes of the command.
inline constexpr int kExitWritten = 0;        // every package read, the files written
inline constexpr int kExitNothingWritten = 1; // nothing found, or no file could be written
inline constexpr int kExitUsage = 2;          // a wrong command line
inline constexpr int kExitPartly = 3;         // files written, but packages skipped or a file not

// The command-line program: "morvek-gamedata [--data-folder DIR] PATH...". Prints the summary
// to out, the skipped packages, errors and usage to err; with showProgress, the packages read
// of the total on err, a few times a second.
int RunGameDataCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                       bool showProgress = false);

} // namespace gamedatabuild
