#pragma once
// Writes DBPF package files for tests in a few lines. It shares nothing with the program's
// package reader, so a fault in one cannot hide the same fault in the other. It lets every
// header field and entry take a value a real package would never hold, since that is what
// a reader must be tested against.
//
// Items lie in the data area in the order added, from the end of the header on; the index
// follows them and then any trailing bytes. The overrides of the entry count, index offset,
// index size and of an entry's offset or size change only what the header or entry says,
// never where bytes are written.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace testsupport {

struct BuiltEntry {
    std::uint32_t type = 0, group = 0, instance = 0, instanceHigh = 0, offset = 0, size = 0;
    bool operator==(const BuiltEntry&) const = default;
};

class PackageBuilder {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr std::uint32_t HeaderSize = 96;

    // Header fields, each written as given.
    PackageBuilder& Identifier(std::string_view fourBytes); // shorter ones are padded with zeros
    PackageBuilder& Version(std::uint32_t major, std::uint32_t minor);
    PackageBuilder& Dates(std::uint32_t created, std::uint32_t modified);
    PackageBuilder& IndexMajorVersion(std::uint32_t version);
    PackageBuilder& IndexMinorVersion(std::uint32_t version); // also picks the entry size
    PackageBuilder& Holes(std::uint32_t count, std::uint32_t offset, std::uint32_t size);
    PackageBuilder& Reserved1(const Bytes& bytes); // up to 12 bytes, the rest zeros
    PackageBuilder& Reserved2(const Bytes& bytes); // up to 32 bytes, the rest zeros

    // What the header says of the index, instead of what was built.
    PackageBuilder& EntryCount(std::uint32_t count);
    PackageBuilder& IndexOffset(std::uint32_t offset);
    PackageBuilder& IndexSize(std::uint32_t size);
    // 20 or 24, whatever the index minor version says.
    PackageBuilder& ForceEntrySize(std::uint32_t size);

    // An item whose bytes are stored as given.
    PackageBuilder& Add(std::uint32_t type, std::uint32_t group, std::uint32_t instance, const Bytes& bytes,
                        std::uint32_t instanceHigh = 0);
    // An item stored as a RefPack block of literal runs.
    PackageBuilder& AddCompressed(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                                  const Bytes& plain, std::uint32_t instanceHigh = 0);
    // An index entry with no bytes behind it.
    PackageBuilder& AddEntryOnly(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                                 std::uint32_t offset, std::uint32_t size, std::uint32_t instanceHigh = 0);
    // What the entry of the item added last (gaps do not count) says, instead of where its
    // bytes are.
    PackageBuilder& LastEntryOffset(std::uint32_t offset);
    PackageBuilder& LastEntrySize(std::uint32_t size);
    // Bytes in the data area that no entry names.
    PackageBuilder& AddGap(std::size_t count, std::uint8_t fill = 0);
    // Bytes after the index.
    PackageBuilder& AppendTrailing(const Bytes& bytes);

    Bytes Build() const;
    bool WriteTo(const std::filesystem::path& path) const;
    // The entries as the index holds them, in its order.
    std::vector<BuiltEntry> Entries() const;
    // Where the index is written, whatever the header says.
    std::uint32_t IndexStart() const;

private:
    struct Region {
        BuiltEntry entry;
        Bytes bytes;
        bool hasEntry = true;
        std::optional<std::uint32_t> offset, size;
    };

    std::uint32_t EntrySize() const;
    Region& LastEntry();

    std::array<std::uint8_t, 4> m_identifier = {'D', 'B', 'P', 'F'};
    std::uint32_t m_major = 1, m_minor = 1;
    std::uint32_t m_created = 0, m_modified = 0;
    std::uint32_t m_indexMajor = 7, m_indexMinor = 2;
    std::uint32_t m_holeCount = 0, m_holeOffset = 0, m_holeSize = 0;
    std::array<std::uint8_t, 12> m_reserved1 = {};
    std::array<std::uint8_t, 32> m_reserved2 = {};
    std::optional<std::uint32_t> m_entryCount, m_indexOffset, m_indexSize, m_entrySize;
    std::vector<Region> m_regions;
    Bytes m_trailing;
};

} // namespace testsupport
