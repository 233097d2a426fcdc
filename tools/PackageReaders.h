#pragma once
// The tools and commands that read a whole package, or two, and write no package (an exchange
// file or a text at most), kept beside the list of the commands that write a package
// (core/writing/PackageWriters.h). Every table test and benchmark sweep
// of whole-package work walks both lists, so a tool added to either is checked and measured
// with the others, and one without a case there is reported.

#include <vector>

enum class PackageReader {
    Parser,          // the Tool frame's Parser: a text of the chosen types' records
    ScanFileDiffBhav, // Scan File Diff, BHAV: the trees of two packages compared
    ScanFileDiff,    // Scan File Diff, File: the indexes of two packages compared
    SearchBhav,      // Search BHAV by name
    SearchObject,    // Search Object by name
    GameData,        // the game-data build from the user's game packages
    ItemExtract,     // Item "Extract": the selected rows as SimPE files
    ItemListXml,     // the item list as XML
    FileSplit,       // File "Split": the header, data area and index as files of their own
    ItemSplit,       // Item "Split": the current item's header, body and footer as files
    // Not a tool: the number of them, so that a tool added above and left out of the list is
    // found.
    Count,
};

struct PackageReaderKind {
    PackageReader reader;
    const char* name;
};

// Every tool, once, in the order of the enum (Count excepted).
const std::vector<PackageReaderKind>& PackageReaderKinds();
