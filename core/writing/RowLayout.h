#pragma once
// The layout of a data area that a write lays anew: the whole write and the dump.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/writing/SharedRuns.h"

class PackFile;
class PackItem;

// Where the rows of a package go in a data area that a write lays anew, row after row: bytes
// that rows share are laid once, as their run; plain bytes that the reader would take for a
// compressed block are laid compressed, once for every row that shares them, and never as part
// of a run for that row. The data area is the caller's: it says where its end is and appends.
class RowLayout {
public:
    explicit RowLayout(const PackFile& package);
    // A layout of these rows alone (a dump of the selected rows).
    RowLayout(const PackFile& package, std::span<const int> rows);

    struct Laid {
        std::uint64_t offset = 0;                // where the row's stored bytes begin
        std::span<const std::uint8_t> stored;    // what the file stores for it
        // The run of shared bytes the row was laid in, when it was.
        std::optional<SharedRuns::Place> run;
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
