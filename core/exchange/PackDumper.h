#pragma once
// Repairs damaged packages and copies chosen resources into new packages. A repaired package
// is backed up and written again in the one form the program edits safely: version 1.1,
// index version 7.2, 24-byte entries, no hole table, the index ending the file.

#include <cstdint>
#include <string>

class PackDumper {
public:
    // PACKFIX_ flags: what was wrong (holes 1, index minor version 1 2, index not ending
    // the file 4), with PACKFIX_NOT_FIXED (8) when the user declined or the backup failed,
    // and also when the package could not be read whole or written again (nothing is ever
    // reported as fixed that was not). 0: nothing to fix, or the file could not be examined.
    std::uint32_t CheckAndFixPackage(const std::string& path, bool backup, bool ask);

    // "Fix Package": checks every package below a folder the user picks and reports.
    void RunBatchFixer();

    // Writes the items of the package that pass the filter (0 matches anything) into a new
    // package: at outputPath, or where the user says when it is empty.
    bool DumpPackage(const std::string& path, std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                     const std::string& outputPath);
    bool DumpFolder(const std::string& folder, std::uint32_t type, std::uint32_t group, std::uint32_t instance);
    int DumpFolderRecursive(const std::string& folder, std::uint32_t type, std::uint32_t group,
                            std::uint32_t instance);
};

// Makes CheckAndFixPackage the check that PackFile::OpenPackageWithFix offers.
void InstallPackageFixer();
