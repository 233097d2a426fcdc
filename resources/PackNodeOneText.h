#pragma once
// A resource whose body is one text record (CATS, FWAV, NREF, PTBP): read whole, shown up to
// its first zero.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "resources/PackNode.h"

// The most bytes of such a text that is shown or written out as text (the record list, a tool's
// dump): a longer one is cut there, and what was left out is said. Sixteen times what the game's
// own reader takes of a catalogue text (4,095 bytes), and laid out at once.
inline constexpr std::size_t kMostShownTextBytes = 0x10000;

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
