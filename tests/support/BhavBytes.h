#pragma once
// A behaviour tree built byte by byte: format 0x8007, the name in its 64-byte field, and one
// 23-byte instruction per node (opcode, true and false target words, node version 0, 16
// operand bytes). BhavTree gives every instruction the targets 0xFFFD and 0xFFFC.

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
};

inline std::vector<std::uint8_t> BhavTreeOf(const std::string& name, const std::vector<BhavNode>& nodes)
{
    std::vector<std::uint8_t> b(76, 0);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 63), b.begin());
    b[64] = 0x07;
    b[65] = 0x80;
    b[66] = static_cast<std::uint8_t>(nodes.size());
    b[67] = static_cast<std::uint8_t>(nodes.size() >> 8);
    b.reserve(b.size() + 23 * nodes.size());
    for (const BhavNode& node : nodes) {
        const std::uint16_t words[] = {node.opcode, node.trueTarget, node.falseTarget};
        for (const std::uint16_t word : words) {
            b.push_back(static_cast<std::uint8_t>(word));
            b.push_back(static_cast<std::uint8_t>(word >> 8));
        }
        b.push_back(0); // node version
        b.insert(b.end(), node.operands.begin(), node.operands.end());
    }
    return b;
}

inline std::vector<std::uint8_t> BhavTree(const std::string& name, const std::vector<std::uint16_t>& opcodes)
{
    std::vector<BhavNode> nodes;
    for (const std::uint16_t opcode : opcodes)
        nodes.push_back({opcode});
    return BhavTreeOf(name, nodes);
}

} // namespace testsupport
