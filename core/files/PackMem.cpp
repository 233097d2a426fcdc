/*
 * Holds a block of bytes and fills it from files, spans or other blocks. Each object also carries
 * an identity, by which Assign recognises a block assigned to itself; assignment keeps the
 * target's identity, while move construction takes over the source's. File reads end in
 * ReadFileRegion, which delivers the whole region or nothing.
 */
#include "core/files/PackMem.h"

#include <QFile>

#include <atomic>
#include <utility>

#include "core/util/CUtilFormat.h"
#include "core/util/GuardedBlock.h"
#include "core/files/RegularFile.h"
#include "platform/FileError.h"
#include "res/OwnStringIds.h"

namespace {
// A counter rather than a random number: two live blocks never share an identity.
std::int32_t NewIdentity()
{
    static std::atomic<std::int32_t> next{1};
    return next.fetch_add(1);
}

// size bytes at offset of the file, or none when the file is shorter or cannot be read.
bool ReadFileRegion(QFile& file, std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& out)
{
    // Checked before the buffer is made, so a size past the end allocates nothing: in a 100-byte
    // file, 20 bytes at offset 90 need 110 and are refused.
    if (static_cast<std::uint64_t>(file.size()) < offset + size || !file.seek(static_cast<qint64>(offset)))
        return false;
    std::vector<std::uint8_t> bytes(size);
    if (file.read(reinterpret_cast<char*>(bytes.data()), size) != static_cast<qint64>(size))
        return false;
    out = std::move(bytes);
    return true;
}
} // namespace

PackMem::PackMem() : m_identity(NewIdentity()) {}

PackMem::PackMem(const PackMem& other) : m_data(other.m_data), m_identity(NewIdentity()) {}

PackMem& PackMem::operator=(const PackMem& other)
{
    Assign(other);
    return *this;
}

PackMem::PackMem(PackMem&& other) noexcept : m_data(std::move(other.m_data)), m_identity(other.m_identity)
{
    // Without a new identity here, a later Assign between the two objects would be taken for
    // self-assignment and skipped.
    other.m_identity = NewIdentity();
}

PackMem& PackMem::operator=(PackMem&& other) noexcept
{
    if (this != &other)
        m_data = std::move(other.m_data);
    return *this;
}

PackMem PackMem::ReadRegion(const std::string& path, std::uint64_t offset, std::uint32_t size)
{
    PackMem block;
    if (path.empty() || size == 0)
        return block;
    QFile file;
    RunFileGuarded([&] {
        std::string why;
        if (!CUtil::OpenRegularFileForRead(path, file, &why))
            throw platform::FileError(CUtil::LoadFormat(IDS_CANNOT_OPEN_BECAUSE, path, why), path);
        // The result is not looked at: a region past the end gives an empty block without a
        // message, unlike a failed open.
        ReadFileRegion(file, offset, size, block.m_data);
    });
    return block;
}

PackMem PackMem::CopyConstruct(std::span<const std::uint8_t> bytes)
{
    PackMem block;
    block.m_data.assign(bytes.begin(), bytes.end());
    return block;
}

void PackMem::Free()
{
    m_data.clear();
    m_data.shrink_to_fit();
}

void PackMem::Attach(std::vector<std::uint8_t> block)
{
    m_data = std::move(block);
}

std::vector<std::uint8_t> PackMem::Detach()
{
    return std::exchange(m_data, {});
}

bool PackMem::SetData(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return false;
    m_data.assign(bytes.begin(), bytes.end());
    return true;
}

bool PackMem::ReadFile(const std::string& path, std::uint64_t offset, std::uint32_t size)
{
    if (size == 0)
        return false;
    // From here on a failure leaves the block empty, while a zero size keeps the old bytes.
    Free();
    QFile file;
    return CUtil::OpenRegularFileForRead(path, file) && ReadFileRegion(file, offset, size, m_data);
}

bool PackMem::Slice(std::uint32_t size, PackMem& out, std::uint32_t offset) const
{
    // Added in 64 bits: offset 4294967295 with size 2 would wrap to 1 in 32 bits.
    if (!IsValid() || !HasSize(std::uint64_t{offset} + size))
        return false;
    out.m_data.assign(m_data.begin() + offset, m_data.begin() + offset + size);
    return true;
}

void PackMem::Append(const PackMem& source)
{
    if (!source.IsValid())
        return;
    if (&source == this) { // inserting a vector's own range into it is not allowed
        const std::vector<std::uint8_t> copy = m_data;
        m_data.insert(m_data.end(), copy.begin(), copy.end());
        return;
    }
    m_data.insert(m_data.end(), source.m_data.begin(), source.m_data.end());
}

void PackMem::AppendAndFree(PackMem& source)
{
    Append(source);
    source.Free();
}

void PackMem::Assign(const PackMem& source)
{
    if (source.m_identity == m_identity)
        return;
    // A source that is not valid empties the target, so old bytes do not outlast the assignment.
    if (source.IsValid())
        m_data = source.m_data;
    else
        Free();
}
