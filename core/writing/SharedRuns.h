#pragma once
// The bytes that a package's rows share, as runs for a whole write to hold once. A file may
// give several entries the same bytes, or ranges inside one another or crossing; the load
// holds such bytes once and the rows share them, as they share bytes decoded once for them.
// Shared bytes that overlap lie in one block of memory, so a run is the span of shared bytes
// that overlap, directly or through others: it holds no byte that no row holds. A row changed
// since holds bytes of its own and lies in no run.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class PackFile;
class PackItem;

class SharedRuns {
public:
    // The shared bytes of the rows, those in the trash can left out.
    explicit SharedRuns(const PackFile& package);
    // The same of these rows alone: a write of some rows holds no byte that only others hold.
    SharedRuns(const PackFile& package, std::span<const int> rows);
    // The shared bytes of these items (copies of rows, say).
    explicit SharedRuns(std::span<const PackItem* const> items);

    struct Place {
        std::size_t number = 0;              // of the run
        std::span<const std::uint8_t> run;   // its bytes
        std::uint32_t within = 0;            // where the bytes begin in it
    };
    // The run that holds these bytes, when they are shared bytes of a row.
    std::optional<Place> Find(std::span<const std::uint8_t> bytes) const;
    std::size_t Count() const { return m_runs.size(); }

private:
    void Join(std::span<const PackItem* const> items);
    struct Run {
        const std::uint8_t* start;
        const std::uint8_t* end;
    };
    std::vector<Run> m_runs; // in the order of memory, apart
};
