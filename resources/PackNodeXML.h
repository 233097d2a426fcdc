#pragma once
// An XML resource: UTF-8 text without a header, kept whole as one record. Its property view
// reads a root element whose children are the properties: each child's text is the value,
// its attribute "type" the hexadecimal type code and "key" the property's name.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The most child elements of the root a text is read with: a set of the game holds tens, a
// few kilobytes packed may hold millions, and each becomes a grid row with its choices (65,535
// rows take a second and 200 MB to show). As many as a CPF set is read with.
inline constexpr std::uint32_t kMostElements = 4096;

// A child element of the root as a property: its tag, the "type" and "key" attributes as
// written, and its text (none when it holds elements of its own), cut as a cell shows it.
struct Element {
    std::string tag;
    std::string type;
    std::string key;
    std::string text;
    bool cut = false;
};

// The root element's tag and its children, in their order; cut says that the text holds
// more children than were read.
struct Elements {
    std::string root;
    std::vector<Element> children;
    bool cut = false;
};
} // namespace xml

class PackNodeXML : public PackNode {
public:
    std::uint32_t GetHeaderSize() const override { return 0; }
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override
    {
        return ParseWholeBody(body, offset);
    }

    // The text is one record, kept whole; what a few kilobytes packed may hold millions of
    // is its elements, and this bounds them: ReadElements reads no more.
    std::uint32_t GetRecordBound() const override { return xml::kMostElements; }

    // "<?xml version=" within the first 32 bytes of the data, its last byte not counted.
    static bool IsXmlText(const std::uint8_t* data, std::size_t size);
    // The root and its child elements, the first GetRecordBound() at most; the text ends at
    // its first zero byte. Nothing for text that is not XML or whose part read does not parse.
    std::optional<xml::Elements> ReadElements() const;
    // A root row with the root's tag and, under it, one row per child element ReadElements
    // reads: true when the text holds more, which are not read. Text that is not XML, or
    // whose part read does not parse, leaves the grid empty. A value longer than
    // xml::kMostCellCharacters is shown cut, and valueCut says so.
    bool FillPropertyGrid(platform::SuperGrid& grid, bool* valueCut = nullptr) const;
};
