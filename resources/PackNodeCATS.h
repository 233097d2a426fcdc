#pragma once
// A CATS (or FWAV) resource: the 64-byte name, then one record of zero-terminated text.

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/PackNode.h"

namespace cats {
inline constexpr std::uint32_t kHeaderSize = 64;
} // namespace cats

class PackNodeCATS : public PackNode {
public:
    std::uint32_t GetHeaderSize() const override { return cats::kHeaderSize; }
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override
    {
        return ParseWholeBody(body, offset);
    }

    // The record up to its first zero, however long: a text cut here would be stored cut.
    std::string GetText() const;
    // Its first mostBytes at most (never part of a character), for showing only.
    std::string GetText(std::size_t mostBytes) const;
    // Its length in bytes.
    std::size_t GetTextSize() const;
    static tagNODEDATASTRUCT MakeTextRecord(std::string_view text);
    bool SetText(std::string_view text);
};
