/*
 * Writes one RefPack block that unpacks to kSharedBlockUnpackedSize bytes and builds a package
 * whose entries all point at it.
 */
#include "tests/support/SharedBlockPackage.h"

#include <algorithm>
#include <cstring>

#include "tests/support/RefPackWriter.h"

namespace testsupport {

std::vector<std::uint8_t> SharedBlock()
{
    constexpr std::uint32_t kField = 64;
    constexpr std::uint32_t kLongest = 1028; // the longest copy one code makes
    std::vector<std::uint8_t> field(kField, 0);
    std::memcpy(field.data(), kSharedBlockName, std::strlen(kSharedBlockName));
    RefPackWriter writer;
    writer.LiteralRun(field);
    std::uint32_t left = kSharedBlockUnpackedSize - kField;
    // After the name field 16,777,151 bytes remain: 16,320 copies of 1028 and a last one of 191.
    // If 1030 were left, the copies would be 1025 and 5.
    while (left > 0) {
        // A last copy shorter than the shortest a code makes is folded into the one before.
        std::uint32_t copy = left >= kLongest + 5 || left <= kLongest ? std::min(left, kLongest) : left - 5;
        writer.LongCopy({}, copy, kField);
        left -= copy;
    }
    writer.Stop();
    return writer.Block();
}

PackageBuilder SharedBlockPackage(std::uint32_t entries)
{
    const std::vector<std::uint8_t> block = SharedBlock();
    PackageBuilder builder;
    builder.Add(kSharedBlockType, kSharedBlockGroup, 1, block);
    // The other entries reuse the offset HeaderSize, so the block must be the first data added.
    // For entries of 0 or 1, one entry remains.
    for (std::uint32_t i = 2; i <= entries; ++i)
        builder.AddEntryOnly(kSharedBlockType, kSharedBlockGroup, i, PackageBuilder::HeaderSize,
                             static_cast<std::uint32_t>(block.size()));
    return builder;
}

} // namespace testsupport
