/*
 * Sorts the ranges by offset and merges overlapping ones in one sweep, keeping only merged groups.
 * The result is ordered and disjoint, which lets Find use a binary search.
 */
#include "core/format/RangeClusters.h"

#include <algorithm>

RangeClusters::RangeClusters(std::vector<Range> ranges)
{
    std::erase_if(ranges, [](const Range& r) { return r.size == 0; });
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.offset < b.offset; });
    // One sweep in offset order: a range that begins before the cluster so far ends joins it.
    Cluster open;
    std::size_t members = 0;
    for (const Range& r : ranges) {
        const std::uint64_t start = r.offset;
        const std::uint64_t end = start + r.size;
        // Touching is not overlapping: 0–10 and 5–15 merge into 0–15, but a range starting at 15
        // opens a new one.
        if (members > 0 && start < open.end) {
            // Compared before end grows, or a longer range with the same start would pass as
            // identical.
            open.oneRange = open.oneRange && start == open.start && end == open.end;
            open.end = std::max(open.end, end);
            ++members;
            continue;
        }
        if (members > 1)
            m_clusters.push_back(open);
        open = {start, end, true};
        members = 1;
    }
    if (members > 1)
        m_clusters.push_back(open);
}

std::optional<std::size_t> RangeClusters::Find(std::uint64_t offset, std::uint64_t size) const
{
    if (size == 0 || m_clusters.empty())
        return std::nullopt;
    // The last cluster that starts at or before the offset.
    const auto after = std::upper_bound(m_clusters.begin(), m_clusters.end(), offset,
                                        [](std::uint64_t at, const Cluster& c) { return at < c.start; });
    if (after == m_clusters.begin())
        return std::nullopt;
    const auto found = std::prev(after);
    // Only the last cluster starting at or before the offset can hold the range; one that runs
    // past its end gets none.
    if (offset + size > found->end)
        return std::nullopt;
    return static_cast<std::size_t>(found - m_clusters.begin());
}
