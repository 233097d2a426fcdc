#pragma once
// Trees for the tests and benchmarks of whole-package work: a tree of format 0x8007 of many
// instructions, plain or as one RefPack block that decodes to as much as a block can (16 MB).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/RefPackWriter.h"

namespace testsupport {

inline constexpr std::uint32_t kPlain = 0xFFFFFF; // the most a block decodes to

// A tree of format 0x8007 whose body repeats one instruction (its first operand byte seed) up
// to size bytes; its header counts them, up to the 65,535 it can count. The instruction is an
// expression unless another opcode is named.
inline std::vector<std::uint8_t> Tree(std::uint32_t size, std::uint8_t seed, std::uint16_t opcode = 0x0002)
{
    std::vector<std::uint8_t> plain(64, 0);
    const std::string name = "Shared tree";
    std::copy(name.begin(), name.end(), plain.begin());
    const auto count = static_cast<std::uint16_t>(std::min<std::uint32_t>((std::max<std::uint32_t>(size, 99) - 76) / 23, 0xFFFF));
    const std::vector<std::uint8_t> header = {0x07, 0x80, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8), 0, 1, 1, 0, 0, 0, 0, 0};
    plain.insert(plain.end(), header.begin(), header.end());
    const std::vector<std::uint8_t> instruction = {static_cast<std::uint8_t>(opcode), static_cast<std::uint8_t>(opcode >> 8), 0xFD, 0xFF, 0xFC, 0xFF, 0, seed, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    plain.insert(plain.end(), instruction.begin(), instruction.end());
    while (plain.size() < size)
        plain.push_back(plain[plain.size() - instruction.size()]);
    plain.resize(size);
    return plain;
}

// The same tree as one RefPack block: the first 96 bytes as literals, then copies of the
// instruction before.
inline std::vector<std::uint8_t> TreeBlock(std::uint8_t seed, std::uint8_t formatLow = 0x07, std::uint16_t opcode = 0x0002,
                       std::uint32_t plainSize = kPlain)
{
    std::vector<std::uint8_t> plain = Tree(99, seed, opcode);
    plain[64] = formatLow;
    plain[66] = plain[67] = 0xFF; // the header counts as many as it can
    testsupport::RefPackWriter writer;
    writer.LiteralRun(std::vector<std::uint8_t>(plain.begin(), plain.begin() + 96));
    std::uint32_t left = plainSize - 99;
    bool first = true;
    while (left > 0) {
        const std::uint32_t copy = left >= 1028 + 5 || left <= 1028 ? std::min<std::uint32_t>(left, 1028) : left - 5;
        writer.LongCopy(first ? std::vector<std::uint8_t>(plain.begin() + 96, plain.end()) : std::vector<std::uint8_t>{}, copy, 23);
        first = false;
        left -= copy;
    }
    return writer.Stop().Block();
}

} // namespace testsupport
