#pragma once
// An NREF (or PTBP) resource: no header; the whole data is one name text, without a
// terminator.

#include <cstdint>
#include <string>
#include <string_view>

#include "resources/PackNode.h"

class PackNodeNREF : public PackNode {
public:
    std::uint32_t GetHeaderSize() const override { return 0; }
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override
    {
        return ParseWholeBody(body, offset);
    }

    // The record up to its first zero, however long: a name cut here would be stored cut.
    std::string GetName() const;
    // Its first mostBytes at most (never part of a character), for showing only.
    std::string GetName(std::size_t mostBytes) const;
    // Its length in bytes.
    std::size_t GetNameSize() const;
    static tagNODEDATASTRUCT MakeNameRecord(std::string_view text);
    bool SetName(std::string_view text);
};
