#pragma once
// The inner loop of an index walk, kept inline: the package tree and the tools call it once
// per entry, so the call itself would cost as much as the test of the entry.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/format/DbpfFormat.h"
#include "core/util/LittleEndian.h"

namespace indexwalk {

// Each walk checks once that a whole entry lies inside the index, then loads its fields.
inline std::uint32_t LoadLE32(const std::uint8_t* at)
{
    return le::Load32(at);
}

// The walk's inner loop, for one entry layout. Each field is compared under a mask of all
// ones (must match) or zero (any value), so the test of an entry has no branch per field.
template <bool kLongEntries>
inline bool Walk(std::span<const std::uint8_t> index, tagINDEXSEARCHSTRUCT& cursor, tagBASICITEMSTRUCT& entry)
{
    constexpr std::uint32_t kSize = kLongEntries ? dbpf::kLongEntrySize : dbpf::kShortEntrySize;
    constexpr std::uint32_t kOffsetField = kLongEntries ? 16 : 12;
    auto maskOf = [&](std::uint32_t bit) { return (cursor.mask & bit) ? 0xFFFFFFFFu : 0u; };
    const std::uint32_t mType = maskOf(SEARCH_TYPE), mGroup = maskOf(SEARCH_GROUP),
                        mInstance = maskOf(SEARCH_INSTANCE), mOffset = maskOf(SEARCH_OFFSET),
                        mSize = maskOf(SEARCH_SIZE);
    const auto indexSize = static_cast<std::uint32_t>(index.size());
    const std::uint8_t* const base = index.data();
    std::uint32_t position = cursor.position;
    // A walk of every entry tests nothing: the next whole entry is the answer.
    if (cursor.mask == 0) {
        if (position >= indexSize || kSize > indexSize - position) {
            cursor.position = std::max(position, indexSize);
            return false;
        }
        const std::uint8_t* e = base + position;
        entry = {LoadLE32(e), LoadLE32(e + 4), LoadLE32(e + 8), kLongEntries ? LoadLE32(e + 12) : 0u,
                 LoadLE32(e + kOffsetField), LoadLE32(e + kOffsetField + 4)};
        cursor.position = position + kSize;
        return true;
    }
    // The package tree walks by group alone: that field is all it has to look at until a
    // match, which the loop below then reads whole.
    if (cursor.mask == SEARCH_GROUP && indexSize >= kSize) {
        const std::uint32_t last = indexSize - kSize; // the last position where a whole entry starts
        const std::uint32_t group = cursor.group;
        while (position <= last && LoadLE32(base + position + 4) != group)
            position += kSize;
    }
    while (position < indexSize && kSize <= indexSize - position) {
        const std::uint8_t* e = base + position;
        position += kSize;
        const std::uint32_t type = LoadLE32(e), group = LoadLE32(e + 4), instance = LoadLE32(e + 8);
        const std::uint32_t offset = LoadLE32(e + kOffsetField), size = LoadLE32(e + kOffsetField + 4);
        const std::uint32_t mismatch = ((type ^ cursor.type) & mType) | ((group ^ cursor.group) & mGroup) |
                                       ((instance ^ cursor.instance) & mInstance) |
                                       ((offset ^ cursor.offset) & mOffset) | ((size ^ cursor.size) & mSize);
        if (mismatch == 0) {
            entry = {type, group, instance, kLongEntries ? LoadLE32(e + 12) : 0u, offset, size};
            cursor.position = position;
            return true;
        }
    }
    cursor.position = std::max(position, indexSize);
    return false;
}

} // namespace indexwalk
