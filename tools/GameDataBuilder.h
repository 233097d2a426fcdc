#pragma once
// Builds the game-data files that the program reads at start (core/GameData.h) from the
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
// Packages are read in the order given; of two resources with one type, group and instance
// the first one read is used (name the newest game package first). Rows the loaders would
// refuse (empty or unwritable names, argument counts out of range, a group that links to two
// semi-global groups, an incomplete semi-global group) are left out and reported. A table
// without rows is not written, since its file would replace the rows that ship with the
// program.
//
// Each file is written into a temporary folder inside the data folder, read back there by
// the loader the program uses, and only then renamed over the old file, so a file is either
// the complete new one or the old one. A package that cannot be read, or that holds none of
// the resources above, stops the build before anything is written.
//
// The validation runs the program's own loaders with the data folder pointed at the
// temporary folder: it replaces the loaded semi-global label tables and the two loaded text
// lists, and empties the semi-global registration maps. Call it where nothing else reads
// them (the command-line program), on the main thread.

#include <iosfwd>
#include <string>
#include <vector>

namespace gamedatabuild {

struct GameDataBuildReport {
    std::vector<std::string> written; // one line per file put in place
    std::vector<std::string> notes;   // rows, groups and tables left out, and why
    std::vector<std::string> errors;  // what stopped the build or kept a file from being written

    bool Succeeded() const { return errors.empty() && !written.empty(); }
};

// Reads the packages and writes the files into dataFolder (the program's data folder when
// empty), creating it when missing.
GameDataBuildReport BuildGameData(const std::vector<std::string>& packages, const std::string& dataFolder);

// The command-line program: "morvek-gamedata [--data-folder DIR] PACKAGE...". Prints what it
// wrote and every note to out, errors and usage to err. Returns 0 when it wrote at least one
// file and met no error, 1 when it did not, 2 for a wrong command line.
int RunGameDataCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace gamedatabuild
