#pragma once
// A behaviour tree built byte by byte: the name in its 64-byte field, the header, and one
// instruction per node (opcode, true and false targets, node version, operands) in the size its
// format gives it. BhavTreeOf builds format 0x8007, whose 23-byte instructions hold word
// targets and all 16 operand bytes; BhavTree gives every instruction the targets 0xFFFD and
// 0xFFFC.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct BhavNode {
    std::uint16_t opcode = 0;
    std::uint16_t trueTarget = 0xFFFD;
    std::uint16_t falseTarget = 0xFFFC;
    std::array<std::uint8_t, 16> operands{};
    std::uint8_t version = 0; // stored by the formats from 0x8005 on
};

// The header after the name. Format 0x8009 has one byte more, the last given here.
struct BhavHeader {
    std::uint16_t format = 0x8007;
    std::uint8_t treeType = 0;
    std::uint8_t args = 0;
    std::uint8_t locals = 0;
    std::uint8_t flags = 0;
    std::uint32_t version = 0;
    std::uint8_t lastByte = 0; // 0x8009 only
};

// The formats up to 0x8006 hold a target in a byte: the exits, given as their words (0xFFFC
// Error, 0xFFFD True, 0xFFFE False), are stored as the bytes FD, FE and FF, so that one node
// list reads the same in every format.
inline std::uint8_t ByteTarget(std::uint16_t target)
{
    return target >= 0xFFFC && target <= 0xFFFE ? static_cast<std::uint8_t>(target - 0xFFFC + 0xFD)
                                                : static_cast<std::uint8_t>(target);
}

inline std::vector<std::uint8_t> BhavTreeIn(const std::string& name, const BhavHeader& header,
                                            const std::vector<BhavNode>& nodes)
{
    const std::uint16_t format = header.format;
    const bool byteTargets = format >= 0x8000 && format <= 0x8006;
    const std::size_t operandCount = format >= 0x8000 && format <= 0x8002 ? 8 : 16;
    const bool hasVersion = format >= 0x8005;
    std::vector<std::uint8_t> b(format == 0x8009 ? 77 : 76, 0);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 63), b.begin());
    b[64] = static_cast<std::uint8_t>(format);
    b[65] = static_cast<std::uint8_t>(format >> 8);
    b[66] = static_cast<std::uint8_t>(nodes.size());
    b[67] = static_cast<std::uint8_t>(nodes.size() >> 8);
    b[68] = header.treeType;
    b[69] = header.args;
    b[70] = header.locals;
    b[71] = header.flags;
    for (int i = 0; i < 4; ++i)
        b[72 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(header.version >> (8 * i));
    if (format == 0x8009)
        b[76] = header.lastByte;
    b.reserve(b.size() + 23 * nodes.size());
    for (const BhavNode& node : nodes) {
        b.push_back(static_cast<std::uint8_t>(node.opcode));
        b.push_back(static_cast<std::uint8_t>(node.opcode >> 8));
        for (const std::uint16_t target : {node.trueTarget, node.falseTarget}) {
            if (byteTargets) {
                b.push_back(ByteTarget(target));
            } else {
                b.push_back(static_cast<std::uint8_t>(target));
                b.push_back(static_cast<std::uint8_t>(target >> 8));
            }
        }
        if (hasVersion)
            b.push_back(node.version);
        b.insert(b.end(), node.operands.begin(), node.operands.begin() + static_cast<std::ptrdiff_t>(operandCount));
    }
    return b;
}

inline std::vector<std::uint8_t> BhavTreeOf(const std::string& name, const std::vector<BhavNode>& nodes)
{
    return BhavTreeIn(name, BhavHeader{}, nodes);
}

inline std::vector<std::uint8_t> BhavTree(const std::string& name, const std::vector<std::uint16_t>& opcodes)
{
    std::vector<BhavNode> nodes;
    for (const std::uint16_t opcode : opcodes)
        nodes.push_back({opcode});
    return BhavTreeOf(name, nodes);
}

} // namespace testsupport
