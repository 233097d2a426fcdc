#pragma once
// An OBJD resource: the 64-byte name, then one record of fixed fields (ObjdFieldTable)
// ending in the Filename text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "resources/PackNode.h"

namespace objd {
inline constexpr std::uint32_t kHeaderSize = 64;
inline constexpr int kFieldCount = 95;
inline constexpr int kFilenameRow = 94;
// Only a record longer than this is trusted to hold the GUIDs.
inline constexpr std::size_t kGuidRecordMinimum = 148;
// Data offsets of the seven GUIDs: fallback, diagonal selector, grid-aligned selector,
// proxy, job object, original, object model.
inline constexpr std::array<std::uint32_t, 7> kGuidOffsets = {92, 106, 110, 122, 168, 204, 208};
} // namespace objd

using ObjdGuids = std::array<std::uint32_t, 7>;

struct ObjdFieldText {
    std::string rowText; // "%X: %X": row and data offset
    std::string label;
    std::string value;
};

class PackNodeOBJD : public PackNode {
public:
    std::uint32_t GetHeaderSize() const override { return objd::kHeaderSize; }
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override
    {
        return ParseWholeBody(body, offset);
    }

    // Untouched (false) when the record is too short.
    bool GetGuids(ObjdGuids& guids) const;
    // In place; the caller stores.
    bool SetGuids(const ObjdGuids& guids);
    // The description is appended to the text given.
    bool DescribeField(int row, ObjdFieldText& text, std::string& description) const;
    // The hexadecimal text's value goes into the field alone, zero-extended to its width;
    // the Filename (row 94) is text and takes no value. In place; the caller stores.
    bool SetField(int row, std::string_view hexText);
};
