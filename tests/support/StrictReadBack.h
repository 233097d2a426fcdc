#pragma once
// What a strict reader gives back of every item of a package file, without the program's
// reader or decoder: the index walked by PackageView, each entry's stored bytes taken as plain
// unless they are at least 10 bytes long, begin with their own length and then 0x10 0xFB, and
// such a block decoded from the RefPack table, refused at the first code that reaches past its
// input or its stated size, copies from before the output's start, or when input is left over
// or output is short at the end.

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/PackageView.h"

namespace testsupport {

inline bool LooksCompressed(const std::vector<std::uint8_t>& stored)
{
    return stored.size() >= 10 && Dword(stored, 0) == stored.size() && stored[4] == 0x10 && stored[5] == 0xFB;
}

// The bytes with their first six made the head of a compressed block: their length, 0x10 0xFB.
inline std::vector<std::uint8_t> ShapedLikeABlock(std::vector<std::uint8_t> b)
{
    const auto n = static_cast<std::uint32_t>(b.size());
    for (std::size_t i = 0; i < 4; ++i)
        b[i] = static_cast<std::uint8_t>(n >> (8 * i));
    b[4] = 0x10;
    b[5] = 0xFB;
    return b;
}

// The bytes a block decodes to; none when it breaks the format anywhere.
inline std::optional<std::vector<std::uint8_t>> StrictDecode(const std::vector<std::uint8_t>& block)
{
    const std::size_t expected = (std::size_t{block[6]} << 16) | (std::size_t{block[7]} << 8) | block[8];
    std::vector<std::uint8_t> out;
    out.reserve(expected);
    std::size_t in = 9;
    while (in < block.size()) {
        const std::uint8_t c = block[in];
        std::size_t codeBytes, literal, copy = 0, distance = 0;
        auto at = [&](std::size_t k) { return std::size_t{block[in + k]}; };
        if (c < 0x80) {
            codeBytes = 2;
        } else if (c < 0xC0) {
            codeBytes = 3;
        } else if (c < 0xE0) {
            codeBytes = 4;
        } else {
            codeBytes = 1;
        }
        if (in + codeBytes > block.size())
            return std::nullopt;
        if (c < 0x80) {
            literal = c & 3;
            copy = ((c >> 2) & 7) + 3;
            distance = ((std::size_t{c} & 0x60) << 3) + at(1) + 1;
        } else if (c < 0xC0) {
            literal = at(1) >> 6;
            copy = (c & 0x3F) + 4;
            distance = ((at(1) & 0x3F) << 8) + at(2) + 1;
        } else if (c < 0xE0) {
            literal = c & 3;
            copy = ((std::size_t{c} & 0x0C) << 6) + at(3) + 5;
            distance = ((std::size_t{c} & 0x10) << 12) + (at(1) << 8) + at(2) + 1;
        } else if (c < 0xFC) {
            literal = ((c & 0x1F) + 1) * 4;
        } else {
            literal = c & 3;
        }
        in += codeBytes;
        if (in + literal > block.size() || out.size() + literal > expected)
            return std::nullopt;
        out.insert(out.end(), block.begin() + static_cast<std::ptrdiff_t>(in),
                   block.begin() + static_cast<std::ptrdiff_t>(in + literal));
        in += literal;
        if (distance > out.size() || out.size() + copy > expected)
            return std::nullopt;
        for (std::size_t k = 0; k < copy; ++k)
            out.push_back(out[out.size() - distance]);
    }
    if (out.size() != expected)
        return std::nullopt;
    return out;
}

// An item as a strict reader reads it: its plain bytes, or none when it does not decode.
inline std::optional<std::vector<std::uint8_t>> ReadBack(const std::vector<std::uint8_t>& stored)
{
    return LooksCompressed(stored) ? StrictDecode(stored) : std::optional<std::vector<std::uint8_t>>(stored);
}

struct ReadBackItem {
    CorpusEntry entry;
    bool compressed = false;
    std::optional<std::vector<std::uint8_t>> bytes;
};

// Every entry of the file in index order, read back.
inline std::vector<ReadBackItem> ReadBackAll(const PackageView& view)
{
    std::vector<ReadBackItem> items;
    for (const CorpusEntry& e : view.entries) {
        const std::vector<std::uint8_t> stored = view.Stored(e);
        items.push_back({e, LooksCompressed(stored), ReadBack(stored)});
    }
    return items;
}

} // namespace testsupport
