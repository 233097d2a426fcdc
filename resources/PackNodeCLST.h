#pragma once
// A CLST resource: the directory of a package's compressed resources, one record per
// resource stored compressed, with its address and its unpacked size. There is no header,
// footer or count. Packages whose index has 20-byte entries carry 16-byte records (no
// instance-high); the records this decoder writes are always 20 bytes long, since every
// package the program writes has 24-byte index entries.

#include <cstdint>
#include <optional>
#include <string>

#include "core/util/ResourceTypes.h"
#include "resources/PackNode.h"

namespace clst {
inline constexpr std::uint32_t kType = restype::CLST;
inline constexpr std::uint32_t kGroup = 0xE86B1EEFu;
inline constexpr std::uint32_t kInstance = 0x286B1F03u;
inline constexpr std::uint32_t kRecordSize = 20;
inline constexpr std::uint32_t kShortRecordSize = 16;

// The record size of a package's CLST: the index minor version decides, never the CLST's size.
constexpr std::uint32_t RecordSize(std::uint32_t indexMinorVersion)
{
    return indexMinorVersion >= 2 ? kRecordSize : kShortRecordSize;
}
} // namespace clst

struct ClstEntry {
    std::uint32_t type = 0;
    std::uint32_t group = 0;
    std::uint32_t instance = 0;
    std::uint32_t instanceHigh = 0;
    std::uint32_t unpackedSize = 0;
    bool operator==(const ClstEntry&) const = default;
};

class PackNodeCLST : public PackNode {
public:
    PackNodeCLST();

    std::uint32_t GetHeaderSize() const override { return 0; }
    bool ParseRecord(std::span<const std::uint8_t> body, std::uint32_t& offset) override;
    std::uint32_t GetRecordBound() const override { return node::kMostRecords; }

    // Sets the record size of the loads that follow from the index minor version of the
    // package the items come from (20 bytes until told otherwise).
    void SetIndexMinorVersion(std::uint32_t indexMinorVersion);
    std::uint32_t GetRecordSize() const { return m_recordSize; }
    // A new item from the template always has 20-byte records, whatever the last load had.
    bool CreateItemFromTemplate(PackItem& item, std::uint32_t group, std::uint32_t instance);

    int GetEntryCount() const { return GetRecordCount(0); }
    static tagNODEDATASTRUCT MakeEntryRecord(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                                             std::uint32_t instanceHigh, std::uint32_t unpackedSize);
    static tagNODEDATASTRUCT MakeEntryRecord(const ClstEntry& entry);
    std::optional<ClstEntry> GetEntry(int i) const;
    // Replaces entry i, or appends the entry when there is no entry i. Records of 16 bytes
    // become 20-byte records first, so that the directory never mixes the two sizes. False,
    // with nothing changed, while IsCut.
    bool SetEntry(int i, std::uint32_t type, std::uint32_t group, std::uint32_t instance, std::uint32_t instanceHigh,
                  std::uint32_t unpackedSize);
    bool DescribeEntry(int i, std::string& text) const;
    // Every entry's text followed by CR LF, in entry order.
    std::string DescribeAllEntries() const;

private:
    void WidenRecords();

    std::uint32_t m_recordSize = clst::kRecordSize;
};
