#pragma once
// The batch operations of the Tool menu. They keep no state in their object: each Tool
// command makes one and runs one operation on it; the static ones are called directly.

#include <cstdint>
#include <string>

class PackFileHelper {
public:
    PackFileHelper() = default;
    virtual ~PackFileHelper() = default;
    PackFileHelper(const PackFileHelper&) = delete;
    PackFileHelper& operator=(const PackFileHelper&) = delete;

    // Rebuilds the CLST of the package file at path from the items really stored compressed,
    // after a dated backup copy, in one rewrite of the file: every old CLST goes, and the new
    // one (when an item is compressed) is appended. Returns the number of entries written;
    // 0 when the file was left as it was, when it holds no compressed item, or when the
    // rewrite failed (which is reported). Opens its own package objects: a caller that shows
    // the file reopens it.
    static std::uint32_t FixClst(const std::string& path, bool showMessage);
    // Tool "Fix CLST": asks for a package, then rebuilds its CLST and says how many entries it
    // wrote. A package that another task is rewriting is refused, and the user told.
    static void FixClstTool();
};

// Makes PackFile's whole writes and merges rebuild the CLST of what they write, and its
// in-place writers keep an existing CLST in step with the items they rewrite, each in the
// same replace of the file.
void InstallClstRebuilder();
