#pragma once
// A resource whose body is one text record (CATS, FWAV, NREF, PTBP): read whole, shown up to
// its first zero.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "resources/PackNode.h"

class PackNodeOneText : public PackNode {
public:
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
};
