#pragma once
// What opening a package costs: read its header and index, walk every entry, count the types
// of one group. The base line the tree and list figures are set against.

#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "core/format/DbpfFormat.h"
#include "core/writing/PackFile.h"

namespace benchsupport {

inline bool OpenAndWalkIndex(const std::string& path, std::uint32_t group)
{
    PackFile package;
    package.DisableProgress();
    if (!package.OpenPackage(path, false))
        return false;
    tagINDEXSEARCHSTRUCT cursor;
    InitIndexSearch(cursor, 0, 0, 0, 0);
    tagBASICITEMSTRUCT entry;
    std::uint32_t walked = 0;
    while (package.FindNextEntry(cursor, entry))
        ++walked;
    package.CountTypesOfGroup(group);
    benchmark::DoNotOptimize(walked);
    return true;
}

} // namespace benchsupport
