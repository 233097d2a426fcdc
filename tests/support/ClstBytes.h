#pragma once
// A CLST directory written from its layout, without the program's decoder: 20-byte records, or
// 16-byte ones without the instance-high.

#include <cstdint>
#include <vector>

#include "resources/PackNodeCLST.h"
#include "tests/support/PackageView.h"

namespace testsupport {

inline std::vector<std::uint8_t> ClstDirectoryBytes(const std::vector<ClstEntry>& entries, std::uint32_t recordSize)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& e : entries) {
        Put32(bytes, e.type);
        Put32(bytes, e.group);
        Put32(bytes, e.instance);
        if (recordSize == 20)
            Put32(bytes, e.instanceHigh);
        Put32(bytes, e.unpackedSize);
    }
    return bytes;
}

} // namespace testsupport
