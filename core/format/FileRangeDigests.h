#pragma once
// The digests of the ranges a file's entries name, as the file holds them now, for one check,
// one write or one following of the file: each range is read once, and ranges that overlap are
// read as their cluster, once, each of them then costing its two ends (RunDigests). Entries
// that each name much of one block cost the block, not the block once for each entry.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "core/format/RangeClusters.h"
#include "core/util/StoredDigest.h"

class FileRangeDigests {
public:
    using Range = std::pair<std::uint32_t, std::uint32_t>; // offset, size
    // Bytes at an offset in the file; false when they cannot all be read.
    using Read = RunDigests::Read;
    // entries: the ranges the file's entries name that lie in the file, of fileSize bytes.
    FileRangeDigests(std::vector<RangeClusters::Range> entries, std::uint64_t fileSize, Read read)
        : m_entries(std::move(entries)), m_fileSize(fileSize), m_read(std::move(read))
    {
    }

    // None when the range's bytes are not all in the file (an entry may claim any size: nothing
    // is read or held for it then) or cannot be read.
    std::optional<StoredDigest> At(std::uint32_t offset, std::uint32_t size);
    // Every range asked for so far, with what was found.
    const std::map<Range, std::optional<StoredDigest>>& Taken() const { return m_digests; }

private:
    std::vector<RangeClusters::Range> m_entries;
    std::uint64_t m_fileSize = 0;
    Read m_read;
    std::optional<RangeClusters> m_clusters; // found at the first range asked for
    std::map<Range, std::optional<StoredDigest>> m_digests;
    // The marks of each cluster read so far (none inside: it could not be read).
    std::map<std::size_t, std::optional<RunDigests>> m_runs;
};
