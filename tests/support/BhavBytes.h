#pragma once
// A behaviour tree built byte by byte: format 0x8007, the name in its 64-byte field, and one
// 23-byte instruction per opcode, each going to "return true" and "return false".

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::uint8_t> BhavTree(const std::string& name, const std::vector<std::uint16_t>& opcodes)
{
    std::vector<std::uint8_t> b(76, 0);
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 63), b.begin());
    b[64] = 0x07;
    b[65] = 0x80;
    b[66] = static_cast<std::uint8_t>(opcodes.size());
    b[67] = static_cast<std::uint8_t>(opcodes.size() >> 8);
    for (const std::uint16_t opcode : opcodes) {
        std::vector<std::uint8_t> r(23, 0);
        r[0] = static_cast<std::uint8_t>(opcode);
        r[1] = static_cast<std::uint8_t>(opcode >> 8);
        r[2] = 0xFD; // true: return true
        r[3] = 0xFF;
        r[4] = 0xFC; // false: return false
        r[5] = 0xFF;
        b.insert(b.end(), r.begin(), r.end());
    }
    return b;
}

} // namespace testsupport
