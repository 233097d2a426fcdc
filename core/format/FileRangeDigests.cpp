/*
 * Each digest is looked up among those already taken, then worked out once: a range outside every
 * cluster is read and digested directly, while one inside a cluster is cut from that cluster's
 * marks.
 */
#include "core/format/FileRangeDigests.h"

std::optional<StoredDigest> FileRangeDigests::At(std::uint32_t offset, std::uint32_t size)
{
    // The new entry starts as none, so a range that fails below stays none and is not read again.
    const auto [at, added] = m_digests.try_emplace({offset, size});
    // Summed in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 and pass.
    if (!added || std::uint64_t{offset} + size > m_fileSize)
        return at->second;
    if (!m_clusters)
        m_clusters.emplace(std::move(m_entries));
    const auto number = m_clusters->Find(offset, size);
    if (!number) {
        std::vector<std::uint8_t> bytes(size);
        if (m_read(offset, bytes))
            at->second = StoredDigest::Of(bytes);
        return at->second;
    }
    const RangeClusters::Cluster& cluster = m_clusters->At(*number);
    auto run = m_runs.find(*number);
    if (run == m_runs.end()) {
        const std::uint64_t start = cluster.start;
        run = m_runs
                  .emplace(*number, RunDigests::ReadThrough(cluster.end - start,
                                                            [read = m_read, start](std::uint64_t within,
                                                                                   std::span<std::uint8_t> bytes) {
                                                                return read(start + within, bytes);
                                                            }))
                  .first;
    }
    if (run->second)
        at->second = run->second->Within(offset - cluster.start, size);
    return at->second;
}
