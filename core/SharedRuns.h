#pragma once
// The bytes that a package's rows share, as runs for a whole write to hold once. A file may
// give several entries the same bytes, or ranges inside one another or crossing; the load
// holds such bytes once and the rows share them, as they share bytes decoded once for them.
// Shared bytes that overlap lie in one block of memory, so a run is the span of shared bytes
// that overlap, directly or through others: it holds no byte that no row holds. A row changed
// since holds bytes of its own and lies in no run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class PackFile;
class PackItem;

class SharedRuns {
public:
    // The shared bytes of the rows, those in the trash can left out.
    explicit SharedRuns(const PackFile& package);

    struct Place {
        std::size_t number = 0;              // of the run
        std::span<const std::uint8_t> run;   // its bytes
        std::uint32_t within = 0;            // where the bytes begin in it
    };
    // The run that holds these bytes, when they are shared bytes of a row.
    std::optional<Place> Find(std::span<const std::uint8_t> bytes) const;
    std::size_t Count() const { return m_runs.size(); }

private:
    struct Run {
        const std::uint8_t* start;
        const std::uint8_t* end;
    };
    std::vector<Run> m_runs; // in the order of memory, apart
};

// Where the rows of a package go in a data area that a write lays anew, row after row: bytes
// that rows share are laid once, as their run; plain bytes that the reader would take for a
// compressed block are laid compressed, once for every row that shares them, and never as part
// of a run for that row. The data area is the caller's: it says where its end is and appends.
class RowLayout {
public:
    explicit RowLayout(const PackFile& package);

    struct Laid {
        std::uint64_t offset = 0;                // where the row's stored bytes begin
        std::span<const std::uint8_t> stored;    // what the file stores for it
    };
    using Append = std::function<void(std::span<const std::uint8_t>)>;
    // Throws PackException, saying nothing was written, for bytes that cannot be stored.
    Laid Lay(const PackItem& item, std::uint64_t end, const Append& append);

private:
    const PackFile& m_package;
    SharedRuns m_runs;
    std::vector<std::optional<std::uint64_t>> m_runAt;
    struct Compressed {
        std::uint64_t at = 0;
        std::vector<std::uint8_t> stored;
    };
    std::map<std::pair<const std::uint8_t*, std::size_t>, Compressed> m_compressedAt;
};
