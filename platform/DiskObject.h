#pragma once
// Lists the files of a folder whose names match a wildcard filter, for the batch tools that
// work on every package below a folder the user picks.

#include <string>
#include <vector>

class CDiskObject {
public:
    // The mode that walks the subfolders too (any other lists the folder's own files only).
    static constexpr int kWithSubfolders = 1;

    // Fills list with the full path of every file of folder (and, in mode kWithSubfolders,
    // of its subfolders, at any depth) whose name matches filter ("*" and "?" wildcards,
    // without regard to case), sorted by path. Symbolic links to folders are not followed,
    // so a walk never leaves the folder nor loops; hidden files and folders are included.
    // False, with the list emptied, when folder is not a folder that can be read.
    bool EnumAllFilesWithFilter(const std::string& filter, const std::string& folder, std::vector<std::string>& list,
                                int mode);
};
