#pragma once
// The byte ranges of a package's entries that overlap one another: the same bytes named by
// several entries, or ranges that cross. Ranges that overlap, directly or through others, form
// one cluster, the span from the first of their bytes to the last. A package the game wrote
// has none; a file that has them must still be read, and written again, with each byte once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class RangeClusters {
public:
    struct Range {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    struct Cluster {
        std::uint64_t start = 0;
        std::uint64_t end = 0; // one past the last byte
        bool oneRange = true;  // every range of it is the same bytes
    };

    RangeClusters() = default;
    // Ranges of size 0 overlap nothing.
    explicit RangeClusters(std::vector<Range> ranges);

    // The number of the cluster that holds the whole range; none when the range is empty or
    // overlaps no other range.
    std::optional<std::size_t> Find(std::uint64_t offset, std::uint64_t size) const;
    const Cluster& At(std::size_t number) const { return m_clusters[number]; }
    std::size_t Count() const { return m_clusters.size(); }

private:
    // Sorted and apart, each made of two ranges or more.
    std::vector<Cluster> m_clusters;
};
