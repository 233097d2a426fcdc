#include "tests/support/PackageBuilder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "tests/support/RefPackWriter.h"

namespace testsupport {

namespace {

void PutDword(PackageBuilder::Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

template <std::size_t N>
void CopyInto(std::array<std::uint8_t, N>& block, const PackageBuilder::Bytes& bytes)
{
    // A longer block would shift every field after it: that is a mistake in the test.
    if (bytes.size() > N)
        throw std::invalid_argument("reserved block too long");
    block.fill(0);
    std::copy(bytes.begin(), bytes.end(), block.begin());
}

} // namespace

PackageBuilder& PackageBuilder::Identifier(std::string_view fourBytes)
{
    if (fourBytes.size() > m_identifier.size())
        throw std::invalid_argument("identifier longer than 4 bytes");
    m_identifier.fill(0);
    std::copy(fourBytes.begin(), fourBytes.end(), m_identifier.begin());
    return *this;
}

PackageBuilder& PackageBuilder::Version(std::uint32_t major, std::uint32_t minor)
{
    m_major = major;
    m_minor = minor;
    return *this;
}

PackageBuilder& PackageBuilder::Dates(std::uint32_t created, std::uint32_t modified)
{
    m_created = created;
    m_modified = modified;
    return *this;
}

PackageBuilder& PackageBuilder::IndexMajorVersion(std::uint32_t version)
{
    m_indexMajor = version;
    return *this;
}

PackageBuilder& PackageBuilder::IndexMinorVersion(std::uint32_t version)
{
    m_indexMinor = version;
    return *this;
}

PackageBuilder& PackageBuilder::Holes(std::uint32_t count, std::uint32_t offset, std::uint32_t size)
{
    m_holeCount = count;
    m_holeOffset = offset;
    m_holeSize = size;
    return *this;
}

PackageBuilder& PackageBuilder::Reserved1(const Bytes& bytes)
{
    CopyInto(m_reserved1, bytes);
    return *this;
}

PackageBuilder& PackageBuilder::Reserved2(const Bytes& bytes)
{
    CopyInto(m_reserved2, bytes);
    return *this;
}

PackageBuilder& PackageBuilder::EntryCount(std::uint32_t count)
{
    m_entryCount = count;
    return *this;
}

PackageBuilder& PackageBuilder::IndexOffset(std::uint32_t offset)
{
    m_indexOffset = offset;
    return *this;
}

PackageBuilder& PackageBuilder::IndexSize(std::uint32_t size)
{
    m_indexSize = size;
    return *this;
}

PackageBuilder& PackageBuilder::ForceEntrySize(std::uint32_t size)
{
    // Entries of any other size are not a layout a reader could be asked to guess.
    if (size != 20 && size != 24)
        throw std::invalid_argument("an index entry has 20 or 24 bytes");
    m_entrySize = size;
    return *this;
}

PackageBuilder& PackageBuilder::Add(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                                    const Bytes& bytes, std::uint32_t instanceHigh)
{
    Region region;
    region.entry = {type, group, instance, instanceHigh, 0, 0};
    region.bytes = bytes;
    m_regions.push_back(std::move(region));
    return *this;
}

PackageBuilder& PackageBuilder::AddCompressed(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                                              const Bytes& plain, std::uint32_t instanceHigh)
{
    return Add(type, group, instance, RefPackWriter::LiteralsOnly(plain).Block(), instanceHigh);
}

PackageBuilder& PackageBuilder::AddEntryOnly(std::uint32_t type, std::uint32_t group, std::uint32_t instance,
                                             std::uint32_t offset, std::uint32_t size, std::uint32_t instanceHigh)
{
    Add(type, group, instance, {}, instanceHigh);
    m_regions.back().offset = offset;
    m_regions.back().size = size;
    return *this;
}

PackageBuilder::Region& PackageBuilder::LastEntry()
{
    // Gaps added since do not count: they have no entry to change.
    const auto found = std::find_if(m_regions.rbegin(), m_regions.rend(), [](const Region& r) { return r.hasEntry; });
    if (found == m_regions.rend())
        throw std::logic_error("no item added yet");
    return *found;
}

PackageBuilder& PackageBuilder::LastEntryOffset(std::uint32_t offset)
{
    LastEntry().offset = offset;
    return *this;
}

PackageBuilder& PackageBuilder::LastEntrySize(std::uint32_t size)
{
    LastEntry().size = size;
    return *this;
}

PackageBuilder& PackageBuilder::AddGap(std::size_t count, std::uint8_t fill)
{
    Region region;
    region.bytes.assign(count, fill);
    region.hasEntry = false;
    m_regions.push_back(std::move(region));
    return *this;
}

PackageBuilder& PackageBuilder::AppendTrailing(const Bytes& bytes)
{
    m_trailing.insert(m_trailing.end(), bytes.begin(), bytes.end());
    return *this;
}

std::uint32_t PackageBuilder::EntrySize() const
{
    if (m_entrySize)
        return *m_entrySize;
    return m_indexMinor >= 2 ? 24 : 20;
}

std::vector<BuiltEntry> PackageBuilder::Entries() const
{
    std::vector<BuiltEntry> entries;
    std::uint32_t at = HeaderSize;
    for (const Region& region : m_regions) {
        if (region.hasEntry) {
            BuiltEntry entry = region.entry;
            entry.offset = region.offset.value_or(at);
            entry.size = region.size.value_or(static_cast<std::uint32_t>(region.bytes.size()));
            entries.push_back(entry);
        }
        at += static_cast<std::uint32_t>(region.bytes.size());
    }
    return entries;
}

std::uint32_t PackageBuilder::IndexStart() const
{
    std::uint32_t at = HeaderSize;
    for (const Region& region : m_regions)
        at += static_cast<std::uint32_t>(region.bytes.size());
    return at;
}

PackageBuilder::Bytes PackageBuilder::Build() const
{
    const std::vector<BuiltEntry> entries = Entries();
    const std::uint32_t entrySize = EntrySize();
    const auto count = static_cast<std::uint32_t>(entries.size());

    Bytes file(m_identifier.begin(), m_identifier.end());
    PutDword(file, m_major);
    PutDword(file, m_minor);
    file.insert(file.end(), m_reserved1.begin(), m_reserved1.end());
    PutDword(file, m_created);
    PutDword(file, m_modified);
    PutDword(file, m_indexMajor);
    PutDword(file, m_entryCount.value_or(count));
    PutDword(file, m_indexOffset.value_or(IndexStart()));
    PutDword(file, m_indexSize.value_or(count * entrySize));
    PutDword(file, m_holeCount);
    PutDword(file, m_holeOffset);
    PutDword(file, m_holeSize);
    PutDword(file, m_indexMinor);
    file.insert(file.end(), m_reserved2.begin(), m_reserved2.end());

    for (const Region& region : m_regions)
        file.insert(file.end(), region.bytes.begin(), region.bytes.end());

    for (const BuiltEntry& entry : entries) {
        PutDword(file, entry.type);
        PutDword(file, entry.group);
        PutDword(file, entry.instance);
        if (entrySize == 24)
            PutDword(file, entry.instanceHigh);
        PutDword(file, entry.offset);
        PutDword(file, entry.size);
    }

    file.insert(file.end(), m_trailing.begin(), m_trailing.end());
    return file;
}

bool PackageBuilder::WriteTo(const std::filesystem::path& path) const
{
    const Bytes file = Build();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out.flush());
}

} // namespace testsupport
