#pragma once
// Facts of the DBPF package format and the records the package model is made of.

#include <array>
#include <cstdint>
#include <tuple>
#include <vector>

#include "core/util/LittleEndian.h"

// The program-wide marker of an absent value: no row selected, a cancelled dialog, no
// result yet. Never a valid row, count or result.
inline constexpr std::uint32_t PACK_NO_VALUE = 0x9A7B5C3Du;

namespace dbpf {

inline constexpr std::uint32_t kHeaderSize = 96;
inline constexpr std::uint32_t kOffIdentifier = 0x00;
inline constexpr std::uint32_t kOffMajorVersion = 0x04;
inline constexpr std::uint32_t kOffMinorVersion = 0x08;
inline constexpr std::uint32_t kOffReserved1 = 0x0C;
inline constexpr std::uint32_t kReserved1Size = 12;
inline constexpr std::uint32_t kOffDateCreated = 0x18;
inline constexpr std::uint32_t kOffDateModified = 0x1C;
inline constexpr std::uint32_t kOffIndexMajorVersion = 0x20;
inline constexpr std::uint32_t kOffIndexCount = 0x24;
inline constexpr std::uint32_t kOffIndexOffset = 0x28;
inline constexpr std::uint32_t kOffIndexSize = 0x2C;
inline constexpr std::uint32_t kOffHoleCount = 0x30;
inline constexpr std::uint32_t kOffHoleOffset = 0x34;
inline constexpr std::uint32_t kOffHoleSize = 0x38;
inline constexpr std::uint32_t kOffIndexMinorVersion = 0x3C;
inline constexpr std::uint32_t kOffReserved2 = 0x40;
inline constexpr std::uint32_t kReserved2Size = 32;

inline constexpr std::uint32_t kShortEntrySize = 20; // index minor version 0 or 1
inline constexpr std::uint32_t kLongEntrySize = 24;  // index minor version 2 and above

// The header decides the entry size, never the index size.
constexpr std::uint32_t EntrySize(std::uint32_t indexMinorVersion)
{
    return indexMinorVersion >= 2 ? kLongEntrySize : kShortEntrySize;
}

inline constexpr std::uint32_t kGroupLocal = 0xFFFFFFFFu;  // the package's own group
inline constexpr std::uint32_t kGroupGlobal = 0x7FD46CD0u; // the global group

} // namespace dbpf

// The parsed 96-byte header.
struct DbpfHeader {
    std::uint32_t identifier = 0;
    std::uint32_t majorVersion = 0;
    std::uint32_t minorVersion = 0;
    std::array<std::uint8_t, dbpf::kReserved1Size> reserved1{};
    std::uint32_t dateCreated = 0;
    std::uint32_t dateModified = 0;
    std::uint32_t indexMajorVersion = 0;
    std::uint32_t indexCount = 0;
    std::uint32_t indexOffset = 0;
    std::uint32_t indexSize = 0;
    std::uint32_t holeCount = 0;
    std::uint32_t holeOffset = 0;
    std::uint32_t holeSize = 0;
    std::uint32_t indexMinorVersion = 0;
    std::array<std::uint8_t, dbpf::kReserved2Size> reserved2{};
};

// One index entry, as held by an item and as written (always 24 bytes).
struct tagBASICITEMSTRUCT {
    std::uint32_t type = 0;
    std::uint32_t group = 0;
    std::uint32_t instance = 0;
    std::uint32_t instanceHigh = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    bool operator==(const tagBASICITEMSTRUCT&) const = default;
};

// The four numbers that name an entry (of the index, a row, a directory's record): entries are
// compared and counted by them, in this order.
using EntryKey = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
template <typename Keyed>
EntryKey KeyOf(const Keyed& keyed)
{
    return {keyed.type, keyed.group, keyed.instance, keyed.instanceHigh};
}

// A hash of an entry's key, for counting keys over a whole index in an unordered table.
struct EntryKeyHash {
    std::size_t operator()(const EntryKey& key) const
    {
        std::uint64_t h = (std::uint64_t{std::get<0>(key)} << 32 | std::get<1>(key)) * 0x9E3779B97F4A7C15u;
        h ^= (std::uint64_t{std::get<2>(key)} << 32 | std::get<3>(key)) + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9u;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

// The cursor of an index walk. Mask bits: 1 type, 4 group, 8 instance, 0x10 size,
// 0x20 offset; a set bit means the field must match. The instance-high is never compared.
struct tagINDEXSEARCHSTRUCT {
    std::uint32_t mask = 0;
    std::uint32_t position = 0; // byte offset of the next entry in the raw index
    std::uint32_t type = 0;
    std::uint32_t group = 0;
    std::uint32_t instance = 0;
    std::uint32_t instanceHigh = 0;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

inline constexpr std::uint32_t SEARCH_TYPE = 0x01;
inline constexpr std::uint32_t SEARCH_GROUP = 0x04;
inline constexpr std::uint32_t SEARCH_INSTANCE = 0x08;
inline constexpr std::uint32_t SEARCH_SIZE = 0x10;
inline constexpr std::uint32_t SEARCH_OFFSET = 0x20;

// Fills the cursor; a value of 0 matches anything (its mask bit stays clear).
void InitIndexSearch(tagINDEXSEARCHSTRUCT& cursor, std::uint32_t start, std::uint32_t type, std::uint32_t group,
                     std::uint32_t instance, std::uint32_t offset = 0, std::uint32_t size = 0);

// The item count of one type within one group, for the package tree.
struct tagTREETYPENUMBERSTRUCT {
    std::uint32_t type = 0;
    std::uint32_t count = 0;
    bool operator==(const tagTREETYPENUMBERSTRUCT&) const = default;
};

// Result flags of the package check-and-fix.
inline constexpr std::uint32_t PACKFIX_HOLES = 1;
inline constexpr std::uint32_t PACKFIX_INDEX_VERSION = 2;
inline constexpr std::uint32_t PACKFIX_SIZE = 4;
inline constexpr std::uint32_t PACKFIX_NOT_FIXED = 8;
// With PACKFIX_NOT_FIXED: the user agreed to the fix, but it could not be carried out (and
// the user was told why); the package is as it was.
inline constexpr std::uint32_t PACKFIX_FAILED = 16;

namespace dbpf {

// One index entry as every package the program writes has it: 24 bytes.
// A header of a package written anew: no hole index is written, so fields naming one would name
// other bytes of the new file, or bytes past its end. header holds at least kHeaderSize bytes.
inline void ClearHoleIndex(std::uint8_t* header)
{
    for (const std::uint32_t field : {kOffHoleCount, kOffHoleOffset, kOffHoleSize})
        le::Store32(header + field, 0);
}

inline void AppendEntry(std::vector<std::uint8_t>& index, const tagBASICITEMSTRUCT& e)
{
    const std::size_t at = index.size();
    index.resize(at + kLongEntrySize);
    const std::uint32_t words[] = {e.type, e.group, e.instance, e.instanceHigh, e.offset, e.size};
    for (std::size_t i = 0; i < 6; ++i)
        le::Store32(index.data() + at + 4 * i, words[i]);
}

} // namespace dbpf
