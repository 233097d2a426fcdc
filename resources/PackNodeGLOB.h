#pragma once
// A GLOB resource: the 64-byte name, then the name of the package's semi-global group as a
// length byte and its text. Some files hold the name bare, without the length byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/PackNode.h"

namespace glob {
inline constexpr std::uint32_t kHeaderSize = 64;
inline constexpr std::size_t kMaxNameBytes = 255;
} // namespace glob

class PackNodeGLOB : public PackNode {
public:
    std::uint32_t GetHeaderSize() const override { return glob::kHeaderSize; }
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override
    {
        return ParseWholeBody(body, offset);
    }

    // The name and its group id as "0x%08X"; false when there is no record.
    bool GetGroupName(std::string& name, std::string& idText) const;
    // False for an empty name.
    bool SetGroupName(std::string_view name);
};
