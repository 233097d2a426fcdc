#pragma once
// Resources written byte by byte from their layouts, independently of the decoders, and the
// item that carries them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/package/PackItem.h"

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

// A tree of format 0x8007 with no instructions: name, format, count, tree type, argument
// count, locals, flag, tree version.
inline Bytes EmptyBhav(std::string_view name, std::uint8_t argumentCount)
{
    Bytes b = NameField(name);
    Put16(b, 0x8007);
    Put16(b, 0);
    Put8(b, 0);
    Put8(b, argumentCount);
    Put8(b, 0);
    Put8(b, 0);
    return Put32(b, 0);
}

// An OBJD of zeros up to the Filename (data offset 280), then the Filename; the DWORDs given
// (by their data offset: the version at 64, the GUIDs at 92, 106, ...) are written over the
// zeros.
inline Bytes MakeObjd(std::string_view filename,
                      const std::vector<std::pair<std::size_t, std::uint32_t>>& dwords = {})
{
    Bytes b = NameField("Object");
    b.resize(280, 0);
    for (const auto& [at, value] : dwords)
        for (std::size_t i = 0; i < 4; ++i)
            b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    Put32(b, static_cast<std::uint32_t>(filename.size()));
    return PutText(b, filename);
}

struct ObjfEntry {
    std::uint16_t guardian = 0;
    std::uint16_t action = 0;
};

// An OBJf: 76 bytes of zeros, the count its header states (which need not be the number of
// entries that follow), then each entry's guardian and action trees.
inline Bytes MakeObjf(std::uint32_t count, const std::vector<ObjfEntry>& entries)
{
    Bytes b(76, 0);
    Put32(b, count);
    for (const ObjfEntry& e : entries)
        Put16(Put16(b, e.guardian), e.action);
    return b;
}

// A BCON: the name, the count of constants, then each constant.
inline Bytes MakeBcon(std::string_view name, const std::vector<std::uint16_t>& constants)
{
    Bytes b = NameField(name);
    Put16(b, static_cast<std::uint16_t>(constants.size()));
    for (const std::uint16_t value : constants)
        Put16(b, value);
    return b;
}

struct StrEntry {
    std::uint8_t language;
    std::string value;
    std::string description{}; // most lists leave it empty
};

// A text list entry: the language byte and two zero-ended texts.
inline Bytes StrEntryBytes(const StrEntry& e)
{
    Bytes b{e.language};
    PutText(b, e.value);
    b.push_back(0);
    PutText(b, e.description);
    b.push_back(0);
    return b;
}

inline Bytes MakeStr(std::uint16_t format, const std::vector<StrEntry>& entries,
                     std::string_view name = "Attribute Labels")
{
    Bytes b = NameField(name);
    Put16(b, format);
    if (format == 0xFFFD)
        Put16(b, static_cast<std::uint16_t>(entries.size()));
    else
        Put8(b, 0); // 0xFFFE: one further byte, no count
    for (const auto& e : entries)
        PutBytes(b, StrEntryBytes(e));
    return b;
}

inline Bytes TprpHeader(std::uint32_t params, std::uint32_t locals, std::string_view name = "Tree - labels")
{
    Bytes b = NameField(name);
    PutText(b, "PRPT");
    Put32(b, 0x4E);
    Put32(b, 0);
    Put32(b, params);
    Put32(b, locals);
    return b;
}

// The footer as real TPRPs hold it: DWORD 0, a byte per parameter, DWORD 5, DWORD 0.
inline Bytes TprpFooter(std::uint32_t params)
{
    Bytes b;
    Put32(b, 0);
    b.insert(b.end(), params, 1);
    Put32(b, 5);
    Put32(b, 0);
    return b;
}

inline Bytes TprpLabels(const std::vector<std::string>& labels)
{
    Bytes b;
    for (const auto& label : labels)
        PutText(Put8(b, static_cast<std::uint8_t>(label.size())), label);
    return b;
}

inline Bytes MakeTprp(std::uint32_t params, std::uint32_t locals, const std::vector<std::string>& labels,
                      std::string_view name = "Tree - labels")
{
    Bytes b = TprpHeader(params, locals, name);
    PutBytes(b, TprpLabels(labels));
    return PutBytes(b, TprpFooter(params));
}

inline Bytes TrcnHeader(std::uint32_t count, std::string_view name = "Tuning - labels")
{
    Bytes b = NameField(name);
    PutText(b, "NCRT");
    Put32(b, 0x55);
    Put32(b, 0);
    return Put32(b, count);
}

inline Bytes TrcnRecord(std::uint32_t used, std::uint32_t id, std::string_view label, std::uint16_t def,
                        std::uint16_t min, std::uint16_t max)
{
    Bytes b;
    Put32(b, used);
    Put32(b, id);
    PutText(Put8(b, static_cast<std::uint8_t>(label.size())), label);
    Put16(b, def);
    Put16(b, min);
    return Put16(b, max);
}

} // namespace decodertest
