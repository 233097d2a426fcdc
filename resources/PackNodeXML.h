#pragma once
// An XML resource: UTF-8 text without a header, kept whole as one record. Its property view
// reads a root element whose children are the properties: each child's text is the value,
// its attribute "type" the hexadecimal type code and "key" the property's name.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/PackNode.h"

namespace platform {
class SuperGrid;
}

namespace xml {
// The most characters a value's cell shows: a cell is read, not a document.
inline constexpr long long kMostCellCharacters = 65536;
// The first kMostCellCharacters characters of a UTF-8 text, as a cell shows them (never half
// a character); cut says whether any were left out.
std::string CutToCell(std::string_view text, bool& cut);
} // namespace xml

class PackNodeXML : public PackNode {
public:
    std::uint32_t GetHeaderSize() const override { return 0; }
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override
    {
        return ParseWholeBody(body, offset);
    }

    // "<?xml version=" within the first 32 bytes of the data, its last byte not counted.
    static bool IsXmlText(const std::uint8_t* data, std::size_t size);
    // A root row with the root's tag and, under it, one row per child element, the first
    // cpf::kMostProperties at most: true when the text holds more, which are not read. Text
    // that is not XML, or whose part read does not parse, leaves the grid empty. A value
    // longer than xml::kMostCellCharacters is shown cut, and valueCut says so.
    bool FillPropertyGrid(platform::SuperGrid& grid, bool* valueCut = nullptr) const;
};
