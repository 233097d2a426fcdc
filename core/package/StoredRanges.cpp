/*
 * Shares one copy of the bytes a package stores among the entries whose ranges overlap, so that a
 * command reads, digests, decodes and compares them as few times as it can. Ranges are grouped
 * into clusters; a cluster is read whole at the first Read of a range in it, and later ranges
 * point into that copy. One mutex guards the kept state. EndCommand drops the bytes and results
 * but keeps the clusters, which Forget drops too.
 */
#include "core/package/StoredRanges.h"

#include <algorithm>
#include <atomic>
#include <cerrno>

#include "core/format/RefPack.h"

namespace {
std::atomic<std::uint64_t> g_comparisons{0};
}

std::uint64_t StoredRanges::Comparisons()
{
    return g_comparisons.load(std::memory_order_relaxed);
}

// Built at first use and kept until Forget. Callers hold m_mutex, as nothing here locks.
const RangeClusters& StoredRanges::Clusters()
{
    if (!m_clusters)
        m_clusters.emplace(m_file.entries()); // entries whose bytes are not all in the file share nothing
    return *m_clusters;
}

StoredRanges::Stored StoredRanges::Read(Range range)
{
    const auto [offset, size] = range;
    std::lock_guard lock(m_mutex);
    const auto number = Clusters().Find(offset, size);
    if (!number)
        return {};
    const RangeClusters::Cluster cluster = m_clusters->At(*number);
    std::shared_ptr<const ItemBytes>& bytes = m_clusterBytes[*number];
    Stored stored;
    if (!bytes) {
        auto read = std::make_shared<ItemBytes>(static_cast<std::size_t>(cluster.end - cluster.start));
        if (!m_file.read(cluster.start, *read)) {
            stored.kind = Stored::Kind::Unreadable;
            // Taken at once, before another call can change errno. The null slot stays in
            // m_clusterBytes, so a later Read tries the file again.
            stored.error = errno;
            return stored;
        }
        bytes = std::move(read);
    }
    stored.kind = Stored::Kind::Read;
    // Points into the cluster's copy but shares its ownership: for a cluster at 100 to 300, a
    // range at 150 gets data() + 50, and holding it keeps all 200 bytes alive.
    stored.bytes = std::shared_ptr<const std::uint8_t>(bytes, bytes->data() + (offset - cluster.start));
    StoredDigest& digest = m_digests[range];
    if (!digest.Known()) {
        // Ranges that overlap cost their cluster's bytes once, and each range its ends.
        std::unique_ptr<RunDigests>& marks = m_clusterDigests[*number];
        if (!marks)
            marks = std::make_unique<RunDigests>(*bytes);
        digest = *marks->Within(offset - cluster.start, size);
    }
    stored.digest = digest;
    return stored;
}

bool StoredRanges::OverlapsOtherRanges(Range range)
{
    std::lock_guard lock(m_mutex);
    const auto number = Clusters().Find(range.first, range.second);
    return number && !m_clusters->At(*number).oneRange;
}

std::shared_ptr<const ItemBytes> StoredRanges::Decoded(Range range, std::span<const std::uint8_t> stored)
{
    std::lock_guard lock(m_mutex);
    if (const auto known = m_decoded.find(range); known != m_decoded.end())
        return known->second;
    auto made = std::make_shared<ItemBytes>();
    // A failed decode is kept as null, so the same range is not decoded again; HoldsDecoded
    // answers false for it.
    if (!DecompressRefPackInto(stored, RefPackUnpackedSize(stored), *made))
        made.reset();
    // Entries that each start somewhere else in one block name no bytes in common, yet each may
    // decode to megabytes: a budget of them is kept, not one copy per entry.
    const std::uint64_t adds = made ? made->size() : 0;
    if (m_decodedBytes + adds > kDecodedBudget) {
        // Items that already hold a decoded copy keep it through their own pointer.
        m_decoded.clear();
        m_sameBytes.clear();
        m_decodedBytes = 0;
    }
    m_decodedBytes += adds;
    m_decoded.emplace(range, made);
    return made;
}

bool StoredRanges::HoldsDecoded(Range range) const
{
    std::lock_guard lock(m_mutex);
    const auto known = m_decoded.find(range);
    return known != m_decoded.end() && known->second;
}

std::uint64_t StoredRanges::DecodedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_decodedBytes;
}

bool StoredRanges::SameAsDecoded(Range range, std::span<const std::uint8_t> decoded, std::span<const std::uint8_t> held)
{
    if (held.size() != decoded.size())
        return false;
    if (held.data() == decoded.data())
        return true;
    {
        std::lock_guard lock(m_mutex);
        const auto known = m_sameBytes.find(range);
        if (known != m_sameBytes.end() && known->second.contains(held.data()))
            return true;
    }
    // Compared outside the lock, so other threads need not wait. Only equal results are
    // remembered; a differing pair is compared anew each time.
    g_comparisons.fetch_add(1, std::memory_order_relaxed);
    if (!std::ranges::equal(decoded, held))
        return false;
    std::lock_guard lock(m_mutex);
    m_sameBytes[range].insert(held.data());
    return true;
}

void StoredRanges::EndCommand()
{
    std::lock_guard lock(m_mutex);
    m_clusterBytes.clear();
    m_clusterDigests.clear();
    m_digests.clear();
    m_decoded.clear();
    m_decodedBytes = 0;
    m_sameBytes.clear();
    m_kept.clear();
}

void StoredRanges::Forget()
{
    // Called before locking, because EndCommand takes the same mutex itself.
    EndCommand();
    std::lock_guard lock(m_mutex);
    m_clusters.reset();
}
