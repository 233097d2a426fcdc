#pragma once
// A compression module for tests, written with the test RefPack writer: bytes that repeat
// every four bytes become four literals and copies from four bytes back; anything else does
// not compress. Enough to pack chosen items without the program's own encoder.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/format/CompressionModule.h"
#include "tests/support/RefPackWriter.h"

namespace testsupport {

class TestCompression final : public CompressionModule {
public:
    bool CompressPackage(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination,
                         std::uint32_t& packedSize) override
    {
        if (source.size() < 12)
            return false;
        for (std::size_t i = 4; i < source.size(); ++i)
            if (source[i] != source[i - 4])
                return false;
        RefPackWriter writer;
        writer.LiteralRun(std::vector<std::uint8_t>(source.begin(), source.begin() + 4));
        std::size_t left = source.size() - 4;
        while (left >= 5) {
            // A last piece of 5 or more, or one that leaves at least 5 for the next code.
            const std::size_t piece = left <= 1028 ? left : std::min<std::size_t>(1028, left - 5);
            writer.LongCopy({}, static_cast<std::uint32_t>(piece), 4);
            left -= piece;
        }
        if (left >= 3)
            writer.ShortCopy({}, static_cast<std::uint32_t>(left), 4);
        else
            writer.Stop(std::vector<std::uint8_t>(source.end() - static_cast<std::ptrdiff_t>(left), source.end()));
        if (left >= 3)
            writer.Stop();
        const std::vector<std::uint8_t> block = writer.Block();
        if (block.size() > destination.size())
            return false;
        std::memcpy(destination.data(), block.data(), block.size());
        packedSize = static_cast<std::uint32_t>(block.size());
        return true;
    }
};

} // namespace testsupport
