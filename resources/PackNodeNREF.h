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
    static tagNODEDATASTRUCT MakeNameRecord(std::string_view text);
    bool SetName(std::string_view text);
};
