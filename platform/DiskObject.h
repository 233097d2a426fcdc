#pragma once
// Lists the files of a folder whose names match a wildcard filter, for the batch tools that
// work on every package below a folder the user picks.

#include <cstddef>
#include <string>
#include <vector>

class CDiskObject {
public:
    // The mode that walks the subfolders too (any other lists the folder's own files only).
    static constexpr int kWithSubfolders = 1;

    // Fills list with the full path of every regular file of folder (and, in mode
    // kWithSubfolders, of its subfolders, at any depth) whose name matches filter ("*" and "?"
    // wildcards, without regard to case), sorted by path. Paths keep the bytes the system
    // knows them by, so a name that is not UTF-8 is listed as it is. Symbolic links are
    // neither listed nor followed: a tool that changes the files it lists would change what a
    // link leads to, which may lie outside the folder; a walk never leaves the folder nor
    // loops. skippedLinks, when given, counts the links whose names match. Hidden files and
    // folders are included. False, with the list emptied, when folder is not a folder that
    // can be read.
    bool EnumAllFilesWithFilter(const std::string& filter, const std::string& folder, std::vector<std::string>& list,
                                int mode, std::size_t* skippedLinks = nullptr);
};
