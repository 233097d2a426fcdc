#pragma once
// Resources written byte by byte from their layouts, independently of the decoders, and the
// item that carries them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/PackItem.h"

namespace decodertest {

using Bytes = std::vector<std::uint8_t>;

inline std::unique_ptr<PackItem> ItemWith(std::uint32_t type, const Bytes& bytes)
{
    auto item = std::make_unique<PackItem>();
    tagBASICITEMSTRUCT entry;
    entry.type = type;
    entry.group = 0x7F000001;
    entry.instance = 0x1001;
    item->SetFromEntry(entry);
    if (!bytes.empty())
        item->SetData(bytes, static_cast<std::uint32_t>(bytes.size()));
    return item;
}

inline Bytes Stored(const PackItem& item)
{
    return Bytes(item.GetData().begin(), item.GetData().end());
}

// The 64-byte name field.
inline Bytes NameField(std::string_view name)
{
    Bytes field(64, 0);
    std::copy(name.begin(), name.end(), field.begin());
    return field;
}

inline Bytes& Put8(Bytes& b, std::uint8_t v)
{
    b.push_back(v);
    return b;
}

inline Bytes& Put16(Bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    return b;
}

inline Bytes& Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
}

inline Bytes& PutText(Bytes& b, std::string_view text)
{
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

inline Bytes& PutBytes(Bytes& b, const Bytes& more)
{
    b.insert(b.end(), more.begin(), more.end());
    return b;
}

inline std::uint32_t Dword(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

} // namespace decodertest
