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
    // False for an empty name, and for one that cannot be stored (too long with the bytes kept
    // after its zero, or read back otherwise in the form the record holds it), with the reason
    // told to the user put in refusal.
    bool SetGroupName(std::string_view name, std::string* refusal = nullptr);
};
